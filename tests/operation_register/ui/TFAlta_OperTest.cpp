// SPDX-License-Identifier: GPL-3.0-or-later
// The operations register: its tabs, buttons, search, annulment and the door to the entry.
#include "RegisterScreensFixture.h"

#include "operation_register/OperationRegister.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using fixtures::control;
using registertest::column;
using registertest::RegisterScreens;
using registertest::selected;

namespace {

// This is the caption of every dialog this file expects.
const QString kCaption = QStringLiteral("Atención");

bool enabled(QWidget& w, const char* name) {
    return control<QPushButton>(w, QLatin1String(name)).isEnabled();
}

// DBEdit1 shows the total tax of the operations listed on the first tab, formatted with a currency
// sign and two decimals.
QString total(QWidget& w) {
    return control<QLineEdit>(w, "DBEdit1").text();
}

} // namespace

// The first tab must hold agent 1's operations in force, with every button enabled; the annulled
// tab must show only receipt 9 and hide both group boxes.
TEST(TFAlta_Oper, FirstTabListsTheAgentsOperationsInForceWithTheirTotal) {
    RegisterScreens s;
    fixtures::execScreen(*s.alta, [&](QWidget& w) {
        EXPECT_EQ(w.windowTitle(), "VREL - Operaciones");
        EXPECT_EQ(control<QTabWidget>(w, "PageControl1").currentIndex(), 0);
        // Receipts as ten digits; another agent's, the annulled and the declared are not listed.
        QStringList receipts = column(w, "DBGrid1", 1);
        receipts.sort();
        EXPECT_EQ(receipts, (QStringList{"0000000007", "0000000008", "0000000123"}));
        // Receipts 123, 7 and 8 carry 300 + 150 + 30 of tax, which gives $ 480.00.
        EXPECT_EQ(total(w), "$ 480.00");
        for (const char* b : {"BBNewOperacion", "BitBtn3", "BitBtn4", "BitBtn1", "BitBtn2"})
            EXPECT_TRUE(enabled(w, b)) << b;
        EXPECT_TRUE(s.dm->Validacion_activa);

        // On the annulled tab, new entry and annulment are disabled while BitBtn2 stays enabled.
        control<QTabWidget>(w, "PageControl1").setCurrentIndex(1);
        EXPECT_EQ(column(w, "DBGrid2", 1), QStringList{"0000000009"});
        EXPECT_FALSE(enabled(w, "BBNewOperacion"));
        EXPECT_FALSE(enabled(w, "BitBtn4"));
        EXPECT_TRUE(enabled(w, "BitBtn2"));
        EXPECT_FALSE(control<QWidget>(w, "GroupBox3").isVisible());
        EXPECT_FALSE(control<QWidget>(w, "GroupBox4").isVisible());
        fixtures::click(w, "BitBtn7");
    });
}

// Only the parties and the retained-parties tables are emptied; TOperaciones keeps its rows, and
// BitBtn4 follows those, while the other three buttons are disabled.
TEST(TFAlta_Oper, WithAnEmptyRegisterOnlyAnnulmentFollowsThePendingCount) {
    RegisterScreens s;
    s.db.load(QStringLiteral("TIntervinientes"),
              "Operacion_id,Retenido_id,Impuesto_x_parte,Total_Impuesto_x_parte\n");
    s.db.load(QStringLiteral("TRetenidos"), "Retenido_id,Razon_social\n");
    // Each refresh makes the table reread what load replaced in the database.
    s.dm->TIntervinientes->refresh();
    s.dm->TRetenidos->refresh();
    fixtures::execScreen(*s.alta, [&](QWidget& w) {
        for (const char* b : {"BBNewOperacion", "BitBtn1", "BitBtn2"})
            EXPECT_FALSE(enabled(w, b)) << b;
        EXPECT_TRUE(enabled(w, "BitBtn3"));
        EXPECT_TRUE(enabled(w, "BitBtn4")); // three operations pending
        fixtures::click(w, "BitBtn7");
    });
}

TEST(TFAlta_Oper, SearchByReceiptNumber) {
    const QString soloNumeros = QString::fromUtf8(operation_register::kSoloNumeros);
    const QString diezDigitos = QString::fromUtf8(operation_register::kDiezDigitos);
    const QString noEncontrado = QString::fromUtf8(operation_register::kNoEncontrado);
    struct Case {
        const char* typed;
        QString message; // empty: found
        const char* selectedAfter;
    };
    // Receipts 9, 10 and 55 exist in TOperaciones but not on the first tab, so they are reported
    // as not found; eleven digits, letters, an empty field and a minus sign are refused before any
    // search takes place.
    const Case cases[] = {{"123", {}, "0000000123"},
                          {"0000000008", {}, "0000000008"},
                          {"9", noEncontrado, "0000000007"},          // annulled
                          {"10", noEncontrado, "0000000007"},         // declared
                          {"55", noEncontrado, "0000000007"},         // another agent's
                          {"9999999999", noEncontrado, "0000000007"}, // beyond 32 bits, searched
                          {"12345678901", diezDigitos, "0000000007"},
                          {"12A", soloNumeros, "0000000007"},
                          {"", soloNumeros, "0000000007"},
                          {"-1", soloNumeros, "0000000007"}};
    for (const Case& c : cases) {
        // Each case gets a fresh fixture, so the dialogs expected or the state left by one case
        // cannot reach the next.
        RegisterScreens s;
        // Successful searches expect no dialog at all; only the refusing cases script one.
        if (!c.message.isEmpty()) s.dialogs.expect(kCaption, c.message);
        fixtures::execScreen(*s.alta, [&](QWidget& w) {
            // Stand on receipt 7 first: a failed search must keep it.
            control<QLineEdit>(w, "Edit1").setText(QStringLiteral("7"));
            fixtures::click(w, "BitBtn5");
            ASSERT_EQ(selected(w, "DBGrid1", 1), "0000000007");
            control<QLineEdit>(w, "Edit1").setText(QLatin1String(c.typed));
            fixtures::click(w, "BitBtn5");
            EXPECT_EQ(selected(w, "DBGrid1", 1), QLatin1String(c.selectedAfter)) << c.typed;
            // The table cursor is checked as well as the grid selection, so both must land on the
            // same operation.
            EXPECT_EQ(s.dm->TOperaciones->field(QStringLiteral("Numero_comprobante")).displayText(),
                      QLatin1String(c.selectedAfter))
                << c.typed;
            // Edit1 is emptied after every search, whether it found the receipt or not.
            EXPECT_TRUE(control<QLineEdit>(w, "Edit1").text().isEmpty());
            fixtures::click(w, "BitBtn7");
        });
    }
}

// Each of three presses of BitBtn4 asks up to two questions and opens the annulment screen. The
// five scripted answers are: No; Yes then No; Yes then Yes. Only the last press annuls receipt
// 123.
TEST(TFAlta_Oper, AnnulmentAfterTwoYesesMovesTheOperationToTheAnnulledTab) {
    RegisterScreens s;
    const QString first = QString::fromUtf8(operation_register::kAnularPrimera);
    const QString second = QString::fromUtf8(operation_register::kAnularSegunda);
    s.dialogs.expect(kCaption, first, ports::Dialogs::Answer::No);
    s.dialogs.expect(kCaption, first, ports::Dialogs::Answer::Yes);
    s.dialogs.expect(kCaption, second, ports::Dialogs::Answer::No);
    s.dialogs.expect(kCaption, first, ports::Dialogs::Answer::Yes);
    s.dialogs.expect(kCaption, second, ports::Dialogs::Answer::Yes);
    fixtures::ModalDriver modals;
    // The annulment screen shows the selected receipt 123 with its single party row, and it must
    // be hidden after BitBtn7.
    auto annulScreen = [](QWidget& d) {
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Anulación de Comprobantes"));
        EXPECT_EQ(control<QLineEdit>(d, "DBText1").text(), "0000000123");
        EXPECT_EQ(control<QTableView>(d, "DBGrid1").model()->rowCount(), 1);
        fixtures::click(d, "BitBtn7");
        EXPECT_FALSE(d.isVisible());
    };
    modals.then([&](QWidget& w) {
        control<QLineEdit>(w, "Edit1").setText(QStringLiteral("123"));
        fixtures::click(w, "BitBtn5");
        // No at the first question, then at the second: nothing changes.
        fixtures::click(w, "BitBtn4");
        fixtures::click(w, "BitBtn4");
        EXPECT_EQ(total(w), "$ 480.00");
        EXPECT_EQ(s.dm->TOperaciones->field(QStringLiteral("Anulado")).asText(), "N");
        fixtures::click(w, "BitBtn4");
        // Annulling receipt 123 removes its 300 of tax: 480 − 300 = 180.
        EXPECT_EQ(total(w), "$ 180.00");
        EXPECT_EQ(column(w, "DBGrid1", 1).size(), 2);
        control<QTabWidget>(w, "PageControl1").setCurrentIndex(1);
        QStringList annulled = column(w, "DBGrid2", 1);
        annulled.sort();
        EXPECT_EQ(annulled, (QStringList{"0000000009", "0000000123"}));
        // The row is found by receipt number, because the grid's order is not assumed.
        const int row = column(w, "DBGrid2", 1).indexOf("0000000123");
        EXPECT_EQ(column(w, "DBGrid2", 2)[row], "");          // receipt cleared
        EXPECT_EQ(column(w, "DBGrid2", 12)[row], "$ 300.00"); // amounts kept
        fixtures::click(w, "BitBtn7");
    });
    modals.then(annulScreen).then(annulScreen).then(annulScreen);
    // exec runs the register itself, which takes the first handler; the three annulment screens
    // are then opened from inside it, one for each press.
    s.alta->exec();
    EXPECT_TRUE(modals.done());
    EXPECT_TRUE(s.dm->Validacion_activa);
}

// Receipt 9 is already annulled, and BitBtn4 is disabled on its tab, so BitBtn4Click is called
// directly to reach the refusal message.
TEST(TFAlta_Oper, AnAlreadyAnnulledOperationIsToldAndLeftAlone) {
    RegisterScreens s;
    s.dialogs.expect(kCaption, QString::fromUtf8(operation_register::kYaAnulado));
    fixtures::execScreen(*s.alta, [&](QWidget& w) {
        control<QTabWidget>(w, "PageControl1").setCurrentIndex(1);
        EXPECT_FALSE(enabled(w, "BitBtn4"));
        // The button follows the count, whichever row the table stands on.
        s.alta->BitBtn4Click();
        EXPECT_TRUE(enabled(w, "BitBtn4"));
        // Only kYaAnulado is expected, so no confirmation question is asked and the row stays
        // annulled.
        EXPECT_EQ(s.dm->TOperaciones->field(QStringLiteral("Anulado")).asText(), "S");
        fixtures::click(w, "BitBtn7");
    });
}

TEST(TFAlta_Oper, ThePrintedListSaysItIsNotAvailableUntilItIsPluggedIn) {
    RegisterScreens s;
    s.dialogs.expect(kCaption,
                     QString::fromUtf8("Esta función todavía no está disponible en esta versión."));
    std::vector<std::pair<bool, int>> previews;
    fixtures::execScreen(*s.alta, [&](QWidget& w) {
        // No preview hook is set yet, so this press produces the one not-available message.
        fixtures::click(w, "BitBtn1");
        s.alta->setReportPreview([&](QWidget*, bool annulled) {
            int rows = 0;
            // The hook counts the rows of the query it is handed to print: 1 for the annulled tab
            // (receipt 9) and 3 for the first tab.
            for (store::Query& q = s.dm->statements.QSoloOperacionesNull; !q.eof(); q.next())
                ++rows;
            previews.emplace_back(annulled, rows);
        });
        control<QTabWidget>(w, "PageControl1").setCurrentIndex(1);
        fixtures::click(w, "BitBtn1");
        // Closing the preview brings the screen back on its first tab.
        EXPECT_EQ(control<QTabWidget>(w, "PageControl1").currentIndex(), 0);
        // GroupBox4 hides on the annulled tab and must show again once the screen is back on its
        // first tab.
        EXPECT_TRUE(control<QWidget>(w, "GroupBox4").isVisible());
        fixtures::click(w, "BitBtn1");
        fixtures::click(w, "BitBtn7");
    });
    EXPECT_EQ(previews, (std::vector<std::pair<bool, int>>{{true, 1}, {false, 3}}));
}

// The entry is left with BitBtn1 and nothing is committed: the list stays at three rows and
// TOperaciones_temp ends empty.
TEST(TFAlta_Oper, NewOperationOpensTheEntryAndTheListFollowsIt) {
    RegisterScreens s;
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        fixtures::click(w, "BBNewOperacion"); // returns once the entry has closed
        EXPECT_EQ(column(w, "DBGrid1", 1).size(), 3);
        EXPECT_TRUE(s.dm->TOperaciones_temp->isEmpty());
        fixtures::click(w, "BitBtn7");
    });
    modals.then([&](QWidget& entry) {
        EXPECT_EQ(entry.objectName(), "TFNew_Operaciones");
        EXPECT_TRUE(s.dm->Validacion_activa);
        EXPECT_EQ(s.dm->TOperaciones_temp->state(), store::Table::State::Insert);
        // The next receipt follows the highest committed one.
        EXPECT_EQ(entrytest::shown(entry, "DBEdit17"), "0000000124");
        fixtures::click(entry, "BitBtn1");
    });
    s.alta->exec();
    EXPECT_TRUE(modals.done());
}

// This test runs end to end: enter a contract with one party, find it by receipt 124, annul it
// with two Yes answers, and see it on the annulled tab.
TEST(TFAlta_Oper, EnteredFoundTotalledAndAnnulledOnTheRealScreens) {
    RegisterScreens s;
    s.dialogs.expect(kCaption, QString::fromUtf8(operation_register::kAnularPrimera),
                     ports::Dialogs::Answer::Yes);
    s.dialogs.expect(kCaption, QString::fromUtf8(operation_register::kAnularSegunda),
                     ports::Dialogs::Answer::Yes);
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        fixtures::click(w, "BBNewOperacion");
        // The committed contract joins the three operations already listed.
        EXPECT_EQ(column(w, "DBGrid1", 1).size(), 4);
        EXPECT_EQ(total(w), "$ 500.00"); // a contract of 1 000.00 raised to its minimum of 20
        control<QLineEdit>(w, "Edit1").setText(QStringLiteral("124"));
        fixtures::click(w, "BitBtn5");
        EXPECT_EQ(selected(w, "DBGrid1", 1), "0000000124");
        fixtures::click(w, "BitBtn4");
        // Annulling receipt 124 takes its 20 back off: 500 − 20 = 480.
        EXPECT_EQ(total(w), "$ 480.00");
        control<QTabWidget>(w, "PageControl1").setCurrentIndex(1);
        const QStringList annulled = column(w, "DBGrid2", 1);
        const int row = annulled.indexOf("0000000124");
        ASSERT_GE(row, 0);
        // Column 0 of the annulled grid shows the Anulado flag.
        EXPECT_EQ(column(w, "DBGrid2", 0)[row], "S");
        EXPECT_EQ(column(w, "DBGrid2", 2)[row], "");
        fixtures::click(w, "BitBtn7");
    });
    modals.then([&](QWidget& entry) {
        entrytest::typeDate(entry, "10062026");
        fixtures::choose(entry, "DBLookupComboBox1", "Contrato de locacion");
        fixtures::choose(entry, "DBLookupComboBox2", "AUTOMOVIL");
        fixtures::typeInto(entry, "DBEdit16", "0000004242");
        fixtures::typeInto(entry, "DBEdit4", "1000");
        fixtures::typeInto(entry, "DBEdit19", "100");
        // BBParte opens the parties list, which takes the third handler; BitBtn7 then closes the
        // entry with the party added.
        fixtures::click(entry, "BBParte");
        fixtures::click(entry, "BitBtn7");
    });
    modals.then(entrytest::choosePartyNamed(QString::fromUtf8("NUÑEZ SRL")));
    // This handler runs later, on the annulment screen opened by BitBtn4 in the first handler.
    modals.then([](QWidget& d) { fixtures::click(d, "BitBtn7"); }); // "&Anular"
    s.alta->exec();
    EXPECT_TRUE(modals.done());
    EXPECT_EQ(s.printer.printed.size(), 2u);
}
