// SPDX-License-Identifier: GPL-3.0-or-later
// The register of withheld parties: its grid, and adding, changing and deleting a party.
#include "registers/ui/TFPadronRetenidos.h"

#include "fixtures/TestDatabase.h"
#include "registers/ui/RegisterScreenFixture.h"
#include "registers/ui/TFContribuyentes.h"
#include "store/TDModulo.h"
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using fixtures::click;
using fixtures::control;
using fixtures::ModalDriver;
using fixtures::typeInto;
using ports::Confirmation;
using ports::Notice;
using registers::ui::TFContribuyentes;
using registers::ui::TFPadronRetenidos;

namespace {

using registertest::kParties;

// With the default parties, Gomez is named by a committed operation.
void namedByAnOperation(fixtures::TestDatabase& db) {
    // Only operation 1, committed and neither annulled nor refused, names Retenido_id 1. The tests
    // treat that party as Gomez, so she is the one that cannot be deleted.
    db.load("TAgentes", "Agente_id,Razon_social\n1,REGISTRO\n");
    db.load("TOperaciones", "Operacion_id,Agente_id,Numero_comprobante,Anulado,Acepto\n"
                            "1,1,1,N,S\n");
    db.load("TIntervinientes", "Operacion_id,Retenido_id,Acepto\n1,1,S\n");
}

// Only the default rows get namedByAnOperation as their seeding step. Any other set of rows starts
// with no operations at all.
struct Register : registertest::RegisterScreen {
    explicit Register(const QByteArray& parties = kParties)
        : RegisterScreen(parties,
                         parties == kParties
                             ? std::function<void(fixtures::TestDatabase&)>(namedByAnOperation)
                             : nullptr) {}
    // The data module's TRetenidos table. Its current record follows the grid's current row, and
    // the tests read it here after the screen has closed.
    store::Table& parties() { return *dm->TRetenidos; }
};

// Every lookup goes by object name, so renaming a control on the screen breaks these helpers.
QTableWidget& grid(QWidget& w) {
    return control<QTableWidget>(w, "DBGrid1");
}

bool enabled(QWidget& w, const char* button) {
    return control<QPushButton>(w, QLatin1String(button)).isEnabled();
}

// Only the name and CUIT change between tests. The other fields get fixed values, so a refusal can
// only come from the CUIT.
void fillParty(QWidget& p, const char* name, const char* cuit) {
    typeInto(p, "DBEdit1", name);
    typeInto(p, "DBEdit2", cuit);
    typeInto(p, "DBEdit3", "CALLE 1");
    typeInto(p, "DBComboBox1", "ROSARIO");
    typeInto(p, "DBEdit4", "2000");
    typeInto(p, "DBComboBox2", "SANTA FE");
}

TEST(TFPadronRetenidos, GridListsThePartiesByName) {
    Register r;
    fixtures::execScreen(*r.screen, [&](QWidget& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("VREL - Padrón de Retenidos"));
        QTableWidget& g = grid(w);
        QStringList titles;
        for (int c = 0; c < g.columnCount(); ++c)
            titles << g.horizontalHeaderItem(c)->text();
        EXPECT_EQ(titles, (QStringList{"Razón Social", "Tipo Doc.", "Número", "Domicilio",
                                       "Localidad", "Cód. Postal"}));
        // The two default parties are listed by name, so Acosta is row 0 and Gomez row 1.
        ASSERT_EQ(g.rowCount(), 2);
        EXPECT_EQ(g.item(0, 0)->text(), QStringLiteral("ACOSTA JUAN"));
        EXPECT_EQ(g.item(1, 2)->text(), QStringLiteral("12345678"));
        // Column 1, the document type, is centred.
        EXPECT_EQ(g.item(1, 1)->textAlignment(), int(Qt::AlignCenter));
        // The grid cannot be edited; every change goes through the party screen.
        EXPECT_EQ(g.editTriggers(), QAbstractItemView::NoEditTriggers);
        // Choosing a row makes it the register's current row.
        g.setCurrentCell(1, 0);
        // Changing the grid's row moves the table's cursor, so the register's current record and
        // the grid stay in step.
        EXPECT_EQ(r.parties()[QStringLiteral("Razon_social")].asText(),
                  QStringLiteral("GOMEZ ANA"));
        EXPECT_TRUE(enabled(w, "BEliminar"));
        EXPECT_TRUE(enabled(w, "BModificar"));
        click(w, "BVolver");
    });
}

TEST(TFPadronRetenidos, FirstPartyEnablesTheRowButtonsAndDeletingTheLastDisablesThem) {
    // With only a header the register starts empty, and no operation data is loaded because the
    // rows are not the default ones.
    Register r("Retenido_id,Razon_social,Tipo_doc,Cuit_doc\n");
    // Each then() handles the next modal in order. BNuevo opens the party screen, and the second
    // handler runs it before the click returns.
    ModalDriver modals;
    modals.then([&](QWidget& w) {
        EXPECT_FALSE(enabled(w, "BEliminar"));
        EXPECT_FALSE(enabled(w, "BModificar"));
        click(w, "BNuevo"); // the party screen, handled next
        EXPECT_EQ(grid(w).rowCount(), 1);
        EXPECT_TRUE(enabled(w, "BEliminar"));
        EXPECT_TRUE(enabled(w, "BModificar"));
        // The deletion asks first; answering yes lets it go ahead.
        r.dialogs.expectConfirm(Confirmation::Panel2, true);
        click(w, "BEliminar");
        EXPECT_EQ(grid(w).rowCount(), 0);
        EXPECT_FALSE(enabled(w, "BEliminar"));
        EXPECT_FALSE(enabled(w, "BModificar"));
        click(w, "BVolver");
    });
    modals.then([&](QWidget& p) {
        fillParty(p, "PRIMERO", "20123456786");
        // BitBtn2 saves the party, which gives the grid its first row.
        click(p, "BitBtn2");
    });
    r.screen->exec();
    EXPECT_TRUE(modals.done());
    // The deletion also reached the stored table, not just the grid.
    EXPECT_TRUE(r.parties().isEmpty());
}

TEST(TFPadronRetenidos, DuplicateWhileAddingLeavesThePartyScreenOnThePreviousRow) {
    Register r;
    ModalDriver modals;
    modals.then([&](QWidget& w) {
        // Gomez is chosen first so that, after the refused addition, the party screen can be seen
        // to fall back to her.
        grid(w).setCurrentCell(1, 0); // Gomez
        click(w, "BNuevo");
        // The refused party adds no row.
        EXPECT_EQ(grid(w).rowCount(), 2);
        click(w, "BVolver");
    });
    modals.then([&](QWidget& p) {
        fillParty(p, "REPETIDO", "20123456786"); // Acosta's CUIT
        r.dialogs.expectNotice(Notice::MContribuyente_Repetido);
        click(p, "BitBtn2");
        // After the refusal the party screen stays open and shows the previous row, not the
        // rejected input.
        EXPECT_TRUE(p.isVisible());
        EXPECT_EQ(control<QLineEdit>(p, "DBEdit1").text(), QStringLiteral("GOMEZ ANA"));
        // BitBtn1 closes the party screen without saving.
        click(p, "BitBtn1");
    });
    r.screen->exec();
    EXPECT_TRUE(modals.done());
    EXPECT_EQ(r.parties().recordCount(), 2);
}

TEST(TFPadronRetenidos, PartyNamedByOperationsIsNotDeleted) {
    Register r;
    fixtures::execScreen(*r.screen, [&](QWidget& w) {
        grid(w).setCurrentCell(1, 0); // Gomez
        // Gomez is named by an operation, so only the notice is shown and no confirmation is
        // asked.
        r.dialogs.expectNotice(Notice::MPadron_NoEliminar);
        click(w, "BEliminar");
        EXPECT_EQ(grid(w).rowCount(), 2);
        // Declining the confirmation keeps Acosta too.
        grid(w).setCurrentCell(0, 0);
        // Acosta has no operations, so a confirmation is asked; answering no must change nothing.
        r.dialogs.expectConfirm(Confirmation::Panel2, false);
        click(w, "BEliminar");
        EXPECT_EQ(grid(w).rowCount(), 2);
        EXPECT_EQ(grid(w).currentRow(), 0);
        click(w, "BVolver");
    });
    EXPECT_EQ(r.parties().recordCount(), 2);
}

TEST(TFPadronRetenidos, ModifyChangesTheChosenRow) {
    Register r;
    ModalDriver modals;
    modals.then([&](QWidget& w) {
        grid(w).setCurrentCell(1, 0); // Gomez
        click(w, "BModificar");
        // The grid shows the changed address once the party screen closes.
        EXPECT_EQ(grid(w).item(1, 3)->text(), QStringLiteral("BELGRANO 500"));
        click(w, "BVolver");
    });
    modals.then([&](QWidget& p) {
        EXPECT_EQ(control<QLineEdit>(p, "DBEdit1").text(), QStringLiteral("GOMEZ ANA"));
        typeInto(p, "DBEdit3", "00");
        click(p, "BitBtn2");
    });
    r.screen->exec();
    EXPECT_TRUE(modals.done());
    // locate moves the cursor to Retenido_id 1, which is Gomez. The assertion stops the test if
    // she is missing.
    ASSERT_TRUE(r.parties().locate(QStringLiteral("Retenido_id"), 1));
    EXPECT_EQ(r.parties()[QStringLiteral("Domicilio")].asText(), QStringLiteral("BELGRANO 500"));
}

} // namespace
