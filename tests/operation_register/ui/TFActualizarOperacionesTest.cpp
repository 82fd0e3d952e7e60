// SPDX-License-Identifier: GPL-3.0-or-later
// Completing the receipt numbers and plates of pending operations before a declaration.
#include "RegisterScreensFixture.h"

#include "operation_register/OperationRegister.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using fixtures::control;
using registertest::column;
using registertest::RegisterScreens;

namespace {

// Types into a field of the data screen and leaves it with Enter, as the clerk does.
void typeField(QWidget& d, const char* name, const QString& text) {
    auto& e = control<QLineEdit>(d, QLatin1String(name));
    // Focus comes first so the keystrokes land in this field, and selectAll makes the typed text
    // replace what is shown instead of being appended to it.
    e.setFocus(Qt::OtherFocusReason);
    e.selectAll();
    QTest::keyClicks(&e, text);
    // Leaving with Enter is what sets off the field's rule: in the refused-receipt test the
    // warning has already been shown when this helper returns.
    fixtures::pressEnter(d);
}

} // namespace

// Among agent 1's operations in force, only receipts 7 and 8 lack a receipt number or a plate
// half, so only they are listed; the filter found on the table must be put back when the screen
// closes.
TEST(TFActualizarOperaciones, ListsTheIncompleteOperationsAndDropsThemOnceComplete) {
    RegisterScreens s;
    store::Table& ops = *s.dm->TOperaciones;
    operation_register::applyFilter(ops, QString::fromUtf8(operation_register::kFiltroAnuladas));
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Actualización de Operaciones"));
        QStringList listed = column(w, "DBGrid1", 1);
        listed.sort();
        EXPECT_EQ(listed, (QStringList{"0000000007", "0000000008"}));
        // The shared table cursor, not the grid, is moved to receipt 7, and BitBtn2 acts on
        // whatever row the table stands on.
        ops.locate(QStringLiteral("Numero_comprobante"), store::Value(std::int64_t{7}));
        // Handlers are consumed in the order screens open: this press takes the second handler,
        // which saves only the receipt, and the next press takes the third, which fills Col01 and
        // Col02.
        fixtures::click(w, "BitBtn2"); // receipt only: still listed
        EXPECT_EQ(column(w, "DBGrid1", 1).size(), 2);
        ops.locate(QStringLiteral("Numero_comprobante"), store::Value(std::int64_t{7}));
        fixtures::click(w, "BitBtn2"); // both plate halves: gone
        EXPECT_EQ(column(w, "DBGrid1", 1), QStringList{"0000000008"});
        fixtures::click(w, "BitBtn1");
    });
    modals.then([&](QWidget& d) {
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Actualización de Datos"));
        EXPECT_EQ(control<QLineEdit>(d, "DBText1").text(), "0000000007");
        EXPECT_EQ(control<QLabel>(d, "Lcol01").text(), "Let. Patente :");
        EXPECT_EQ(d.focusWidget()->objectName(), "DBEdit1");
        typeField(d, "DBEdit1", QStringLiteral("1234567890"));
        fixtures::click(d, "BitBtn1");
    });
    modals.then([&](QWidget& d) {
        typeField(d, "DBEdit8", QStringLiteral("abc"));
        // The lowercase letters typed come back uppercase, so this field converts its input.
        EXPECT_EQ(control<QLineEdit>(d, "DBEdit8").text(), "ABC");
        typeField(d, "DBEdit15", QStringLiteral("456"));
        fixtures::click(d, "BitBtn1");
    });
    // With a null parent the list screen opens first and takes the first handler; the two data
    // screens open from inside it.
    s.actualizar->showModal(nullptr);
    EXPECT_TRUE(modals.done());
    // The filter it found is back, and on.
    EXPECT_EQ(ops.filterText(), QString::fromUtf8(operation_register::kFiltroAnuladas));
    EXPECT_TRUE(ops.isFiltered());
    // The count reflects the restored filter, not the six unfiltered rows.
    EXPECT_EQ(ops.recordCount(), 1);
    // The filter is cleared so that locate can reach receipt 7 whatever the restored filter hides.
    operation_register::applyFilter(ops, QString());
    ASSERT_TRUE(ops.locate(QStringLiteral("Numero_comprobante"), store::Value(std::int64_t{7})));
    EXPECT_EQ(ops.field(QStringLiteral("Numero_recibo")).asText(), "1234567890");
    EXPECT_EQ(ops.field(QStringLiteral("Col01")).asText(), "ABC");
    EXPECT_EQ(ops.field(QStringLiteral("Col02")).asText(), "456");
    // Both data screens must have posted their edits, leaving the table out of Edit state.
    EXPECT_FALSE(ops.isEditing());
}

// A duplicate receipt is refused as soon as the field is left, while the table stays in Edit and
// the data screen stays open, so a new number can be typed on the same screen.
TEST(TFActualizarOperaciones, ARefusedReceiptKeepsTheDataScreenOpenInEditState) {
    RegisterScreens s;
    store::Table& ops = *s.dm->TOperaciones;
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        ops.locate(QStringLiteral("Numero_comprobante"), store::Value(std::int64_t{7}));
        fixtures::click(w, "BitBtn2");
        EXPECT_EQ(column(w, "DBGrid1", 1).size(), 2);
        fixtures::click(w, "BitBtn1");
    });
    modals.then([&](QWidget& d) {
        // Receipt 0000000555 belongs to another operation: refused by the field rule.
        s.dialogs.expect(QStringLiteral("Atención"),
                         QString::fromUtf8("El N° de Recibo Ingresado ya Existe en la Base de "
                                           "Datos.\r\rVerifique."));
        typeField(d, "DBEdit1", QStringLiteral("0000000555"));
        // This is an ASSERT because the remaining checks assume the refusal has already happened.
        ASSERT_FALSE(s.dialogs.shown.empty());
        EXPECT_TRUE(ops.isEditing());
        EXPECT_TRUE(d.isVisible());
        // A number held by no other row is typed over the refused one, in the same edit session,
        // before saving.
        typeField(d, "DBEdit1", QStringLiteral("1111111111"));
        fixtures::click(d, "BitBtn1");
    });
    s.actualizar->showModal(nullptr);
    EXPECT_TRUE(modals.done());
}

// Once both pending operations have been completed from outside, the list must be empty and
// BitBtn2 must not open the data screen.
TEST(TFActualizarOperaciones, WithNothingIncompleteModificarDoesNothing) {
    RegisterScreens s;
    store::Table& ops = *s.dm->TOperaciones;
    fixtures::execScreen(*s.actualizar, [&](QWidget& w) {
        // Complete both through the table, as another screen might.
        for (std::int64_t n : {7, 8}) {
            operation_register::applyFilter(ops, QString());
            ops.locate(QStringLiteral("Numero_comprobante"), store::Value(n));
            ops.edit();
            // Receipts are built as "00000001" plus n padded to two digits, giving 0000000107 and
            // 0000000108, which clash with no receipt in the fixture.
            ops.setValues(
                {{QStringLiteral("Numero_recibo"),
                  store::Value(QStringLiteral("00000001%1").arg(n, 2, 10, QLatin1Char('0')))},
                 {QStringLiteral("Col01"), store::Value(QStringLiteral("AAA"))},
                 {QStringLiteral("Col02"), store::Value(QStringLiteral("111"))}});
            ops.post();
        }
        // Called directly because the screen is already showing; the test expects this call to
        // rebuild the grid from the edited table.
        s.actualizar->FormActivate();
        EXPECT_TRUE(column(w, "DBGrid1", 1).isEmpty());
        fixtures::click(w, "BitBtn2"); // no modal opens: the driver would fail the test
        // An empty list starts no edit on the table.
        EXPECT_FALSE(ops.isEditing());
        fixtures::click(w, "BitBtn1");
    });
}
