// SPDX-License-Identifier: GPL-3.0-or-later
// The entry screen and the party dialog, driven as the clerk does: a full entry on a vehicle
// act and on an act without vehicle, what the screen shows and refuses, the shares after each
// party change, and what is committed and printed.
#include "operations/ui/TFNew_Operaciones.h"

#include "operations/EntryWorkflow.h"
#include "operations/ui/EntryScreensFixture.h"
#include "store/TDModulo.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using entrytest::choosePartyNamed;
using entrytest::edit;
using entrytest::EntryScreens;
using entrytest::shown;
using entrytest::typeDate;
using fixtures::choose;
using fixtures::click;
using fixtures::control;
using fixtures::typeInto;

namespace {

// Caption expected on every warning the entry shows.
const QString kAtencion = QStringLiteral("Atención");

// Returns which of these optional controls are visible, the set that changes with the act, the
// vehicle type and the year.
QStringList visible(QWidget& w) {
    return fixtures::visibleOf(w, {"GBporImpuesto", "LPeso", "DBEPeso", "GBMarcaModelo",
                                   "GBpatente", "DBEdit10", "DBEdit14"});
}

bool enabled(QWidget& w, const char* name) {
    return control<QWidget>(w, QLatin1String(name)).isEnabled();
}

// Every scratch party row carries `share` in both columns.
void expectShares(EntryScreens& s, double share, int rows) {
    // Refreshed so rows written by the screen are read, not a stale view.
    store::Table& parties = *s.dm->TIntervinientes_temp;
    parties.refresh();
    EXPECT_EQ(parties.recordCount(), rows);
    for (parties.first(); !parties.eof(); parties.next()) {
        EXPECT_DOUBLE_EQ(parties.field("Impuesto_x_parte").asFloat(), share);
        EXPECT_DOUBLE_EQ(parties.field("Total_Impuesto_x_parte").asFloat(), share);
    }
}

// A contract without vehicle: 1 % of 1 000.00, raised to the act's minimum of 20.00.
void enterContract(QWidget& w) {
    // The date goes in first: until then the screen refuses the other data, as
    // RefusalsKeepTheEntryOpen shows.
    typeDate(w, "10062026");
    choose(w, "DBLookupComboBox1", "Contrato de locacion");
    choose(w, "DBLookupComboBox2", "AUTOMOVIL");
    typeInto(w, "DBEdit4", "1000");
    typeInto(w, "DBEdit19", "100");
}

// The first handler drives the entry screen; the next two run on the party dialog opened by each
// of the two BBParte clicks, in that order.
TEST(TFNew_Operaciones, VehicleOperationWithTwoPartiesIsCommittedAndPrinted) {
    EntryScreens s;
    QString totalShown, receiptShown;
    const int result = s.run({
        [&](QWidget& w) {
            EXPECT_EQ(w.windowTitle(), QStringLiteral("Alta de Operaciones"));
            EXPECT_FALSE(enabled(w, "GroupBox1"));
            EXPECT_EQ(QApplication::focusWidget(), &edit(w, "DBEdit1"));
            // A fresh screen shows receipt 0000000001 and, in DBEdit3, the date the fixture was
            // built with.
            EXPECT_EQ(shown(w, "DBEdit17"), "0000000001");
            EXPECT_EQ(shown(w, "DBEdit3"), "15/06/2026");
            EXPECT_TRUE(visible(w).isEmpty() || visible(w) == QStringList{"DBEdit10"});

            typeDate(w, "10062026");
            typeInto(w, "DBEdit16", "0000012345");
            EXPECT_TRUE(enabled(w, "GroupBox1"));
            // Entering the date enables the data group and fills DBEdit7 with a date fifteen days
            // after the 10/06/2026 typed.
            EXPECT_EQ(shown(w, "DBEdit7"), "25/06/2026");
            choose(w, "DBLookupComboBox1", "Transferencia");
            choose(w, "DBLookupComboBox2", "AUTOMOVIL");
            // For AUTOMOVIL the plate letters come first; for MOTOVEHICULO the two labels swap.
            EXPECT_EQ(control<QLabel>(w, "Lcol01").text(), "Let. Patente :");
            EXPECT_EQ(control<QLabel>(w, "Lcol02").text(), "Nro. Patente :");
            typeInto(w, "DBEdit2", "2020");
            typeInto(w, "DBEdit4", "100000");
            // A recent car is valued: the brand/model group replaces the weight.
            EXPECT_EQ(visible(w),
                      (QStringList{"GBporImpuesto", "GBMarcaModelo", "GBpatente", "DBEdit10"}));
            choose(w, "DBLookupComboBox3", "FIAT PALIO");
            typeInto(w, "DBEdit19", "100");
            typeInto(w, "DBEdit8", "abc");
            typeInto(w, "DBEdit15", "123");
            // Moving the focus away from the last edit applies the typed values before they are
            // read back; DBEdit8 comes back uppercased.
            edit(w, "DBEdit4").setFocus();
            EXPECT_EQ(shown(w, "DBEdit8"), "ABC");
            // The 2 250.00 tax equals 1.5 % of the 150 000.00 valuation shown in DBEdit18.
            EXPECT_EQ(shown(w, "DBEdit18"), "$ 150 000.00");
            EXPECT_EQ(shown(w, "DBEdit11"), "$ 2 250.00");
            // Removing or changing a party is disabled until a party exists.
            EXPECT_FALSE(enabled(w, "BitBtn2"));
            EXPECT_FALSE(enabled(w, "BitBtn3"));

            click(w, "BBParte");
            // One party carries the whole 2 250.00; the second insertion splits it into two shares
            // of 1 125.00.
            expectShares(s, 2250.0, 1);
            EXPECT_TRUE(enabled(w, "BitBtn2"));
            EXPECT_TRUE(enabled(w, "BitBtn3"));
            click(w, "BBParte");
            expectShares(s, 1125.0, 2);
            // The first insertion posted the operation; the second did not post it again.
            EXPECT_EQ(s.storedRows("TOperaciones_temp"), 1);
            EXPECT_EQ(control<QTableWidget>(w, "DBGrid1").rowCount(), 2);
            EXPECT_EQ(control<QTableWidget>(w, "DBGrid1").item(1, 0)->text(), "GOMEZ ANA");
            // Captured while the screen is open, to compare with what was committed and printed
            // once run returns.
            totalShown = shown(w, "DBEdit12");
            receiptShown = shown(w, "DBEdit17");
            click(w, "BitBtn7");
        },
        choosePartyNamed("PEREZ JUAN"),
        choosePartyNamed("GOMEZ ANA"),
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(totalShown, "$ 2 250.00");

    // The committed rows are the scratch rows; the scratch tables are empty.
    EXPECT_EQ(s.storedRows("TOperaciones_temp"), 0);
    EXPECT_EQ(s.storedRows("TIntervinientes_temp"), 0);
    store::Table& ops = *s.dm->TOperaciones;
    ops.refresh();
    ASSERT_EQ(ops.recordCount(), 1);
    // The stored receipt number, formatted for display, matches what the clerk saw.
    EXPECT_EQ(ops.field("Numero_comprobante").displayText(), receiptShown);
    EXPECT_DOUBLE_EQ(ops.field("Total_impuesto_retenido").asFloat(), 2250.0);
    EXPECT_EQ(ops.field("Col01").asText(), "ABC");
    EXPECT_EQ(ops.field("Col02").asText(), "123");
    EXPECT_EQ(ops.field("Numero_recibo").asText(), "0000012345");
    EXPECT_EQ(ops.field("Cod_marca_modelo").asText(), "FIA-PAL");
    store::Table& parties = *s.dm->TIntervinientes;
    ASSERT_EQ(parties.recordCount(), 2);
    for (parties.first(); !parties.eof(); parties.next())
        EXPECT_DOUBLE_EQ(parties.field("Total_Impuesto_x_parte").asFloat(), 1125.0);

    // Both copies of the receipt, with the number shown and both parties.
    ASSERT_EQ(s.printer.printed.size(), 2u);
    // The first printed copy is for the contributors, the second for the agent; missingInOrder
    // returns an empty string when the copy title is followed by the receipt number.
    const QStringList copies = {"Para el/los Contribuyente/s.", "Para el Agente."};
    for (int i = 0; i < 2; ++i) {
        const QString text = reporttest::collapsed(reporttest::pdfText(s.printer.printed[i]));
        EXPECT_EQ(reporttest::missingInOrder(text, {copies[i], receiptShown}), QString());
        EXPECT_TRUE(text.contains("PEREZ JUAN") && text.contains("GOMEZ ANA"));
        EXPECT_TRUE(text.contains("2 250.00")) << text.toStdString();
    }
}

TEST(TFNew_Operaciones, ActWithoutVehicleWithOnePartyAsksNoVehicleData) {
    EntryScreens s;
    const int result = s.run({
        [&](QWidget& w) {
            enterContract(w);
            edit(w, "DBEdit4").setFocus();
            EXPECT_EQ(visible(w), (QStringList{"GBpatente", "DBEdit10"}));
            // DBEdit13 shows the unraised 10.00, while the share below carries the 20.00 minimum.
            EXPECT_EQ(shown(w, "DBEdit13"), "$ 10.00");
            click(w, "BBParte");
            expectShares(s, 20.0, 1);
            click(w, "BitBtn7");
        },
        choosePartyNamed("NUÑEZ SRL"),
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(s.storedRows("TOperaciones"), 1);
    EXPECT_EQ(s.storedRows("TIntervinientes"), 1);
    EXPECT_EQ(s.printer.printed.size(), 2u);
    // An act without vehicle stores no manufacturing year.
    EXPECT_TRUE(s.dm->TOperaciones->field("Anio_fabricacion").isNull());
}

// Each s.dialogs expectation names the message the next dialog must show, so each refusal is set
// up just before the action that triggers it.
TEST(TFNew_Operaciones, RefusalsKeepTheEntryOpen) {
    EntryScreens s;
    const int result = s.run({
        [&](QWidget& w) {
            // A vehicle type before the date.
            s.dialogs.expect(kAtencion, QString::fromUtf8(operations::kSinEsteDato));
            choose(w, "DBLookupComboBox2", "MOTOVEHICULO");
            // The refused choice never reaches the scratch operation.
            EXPECT_TRUE(s.dm->TOperaciones_temp->field("Tipo_automotor").isNull());

            typeDate(w, "10062026");
            choose(w, "DBLookupComboBox1", "Transferencia");
            // A party before the data is complete: the focus goes to the first missing item.
            s.dialogs.expect(kAtencion, QString::fromUtf8(operations::kDatosIncompletos));
            click(w, "BBParte");
            // Pending events are processed so the focus move made after the refusal has happened
            // before it is checked.
            QApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), &control<QWidget>(w, "DBLookupComboBox2"));
            // A refused insertion posts no scratch operation.
            EXPECT_EQ(s.storedRows("TOperaciones_temp"), 0);

            choose(w, "DBLookupComboBox2", "MOTOVEHICULO");
            // MOTOVEHICULO asks for cylinder capacity in the weight field and swaps the plate
            // labels.
            EXPECT_EQ(control<QLabel>(w, "LPeso").text(), "Cilindrada:");
            EXPECT_EQ(control<QLabel>(w, "Lcol01").text(), "Nro. Patente :");
            EXPECT_EQ(control<QLabel>(w, "Lcol02").text(), "Let. Patente :");
            typeInto(w, "DBEdit2", "2024");
            fixtures::pressEnter(w);
            typeInto(w, "DBEPeso", "150");
            typeInto(w, "DBEdit4", "1000");
            typeInto(w, "DBEdit19", "100");
            edit(w, "DBEdit4").setFocus();
            EXPECT_EQ(visible(w),
                      (QStringList{"GBporImpuesto", "LPeso", "DBEPeso", "GBpatente", "DBEdit10"}));

            // "&Aceptar" with no party: incomplete, nothing committed, the entry goes on.
            s.dialogs.expect(kAtencion, QString::fromUtf8(operations::kOperacionIncompleta));
            click(w, "BitBtn7");
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(s.storedRows("TOperaciones"), 0);

            click(w, "BBParte");       // PEREZ JUAN
            click(w, "BBParte");       // PEREZ JUAN again, refused; then cancelled
            expectShares(s, 150.0, 1); // the tax-by-weight minimum: 300 x 0.5
            click(w, "BBParte");       // no name chosen
            // The third dialog accepts with no name chosen and still adds a row, so the 150.00
            // splits into two shares of 75.00.
            expectShares(s, 75.0, 2);
            s.dialogs.expect(kAtencion, QString::fromUtf8(operations::kOperacionIncompleta));
            click(w, "BitBtn7");
            EXPECT_EQ(s.storedRows("TOperaciones"), 0);

            // Removing both parties leaves only "&Insertar Parte" enabled.
            s.dialogs.expectConfirm(ports::Confirmation::Panel5, true);
            click(w, "BitBtn3");
            s.dialogs.expectConfirm(ports::Confirmation::Panel5, true);
            click(w, "BitBtn3");
            EXPECT_FALSE(enabled(w, "BitBtn2"));
            EXPECT_FALSE(enabled(w, "BitBtn3"));
            EXPECT_TRUE(enabled(w, "BBParte"));
            // The close box, unlike a button, is how this entry is rejected.
            w.close(); // the close box
        },
        choosePartyNamed("PEREZ JUAN"),
        [&](QWidget& d) {
            // Choosing PEREZ JUAN a second time is refused with the repeated-party notice; the
            // dialog stays open until BitBtn1 cancels it.
            s.dialogs.expectNotice(ports::Notice::MParte_Repetida);
            choose(d, "DBLookupComboBox1", "PEREZ JUAN");
            click(d, "BBPadron");
            EXPECT_TRUE(d.isVisible());
            click(d, "BitBtn1");
        },
        [&](QWidget& d) { click(d, "BBPadron"); },
    });
    EXPECT_EQ(result, QDialog::Rejected);
    // The close box empties the scratch tables.
    EXPECT_EQ(s.storedRows("TOperaciones_temp"), 0);
    EXPECT_EQ(s.storedRows("TIntervinientes_temp"), 0);
    EXPECT_EQ(s.storedRows("TOperaciones"), 0);
    EXPECT_TRUE(s.printer.printed.empty());
}

// Cancelling after the date and act but before any party.
TEST(TFNew_Operaciones, CancelBeforeAnyPartyLeavesNoScratchRow) {
    EntryScreens s;
    const int result = s.run({[&](QWidget& w) {
        typeDate(w, "10062026");
        choose(w, "DBLookupComboBox1", "Transferencia");
        click(w, "BitBtn1");
    }});
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(s.storedRows("TOperaciones_temp"), 0);
    // The next operation starts afresh, with the same receipt number.
    s.run({[&](QWidget& w) {
        EXPECT_EQ(shown(w, "DBEdit17"), "0000000001");
        EXPECT_EQ(edit(w, "DBEdit1").displayText(), "__/__/____");
        click(w, "BitBtn1");
    }});
}

TEST(TFPartesOperacion, CaptionsHintsAndTheBoundParty) {
    EntryScreens s;
    s.run({
        [&](QWidget& w) {
            enterContract(w);
            click(w, "BBParte");
            EXPECT_EQ(s.dm->TIntervinientes_temp->recordCount(), 0);
            // With zero rows this checks only the count.
            expectShares(s, 0, 0);
            click(w, "BitBtn1");
        },
        [&](QWidget& d) {
            EXPECT_EQ(QApplication::focusWidget(), &control<QWidget>(d, "DBLookupComboBox1"));
            // All three buttons share the register's tooltip.
            for (const char* b : {"BBPadron", "BitBtn1", "BitBtn2"})
                EXPECT_EQ(control<QPushButton>(d, b).toolTip(), "Pantalla del Padron de Retenidos");
            EXPECT_EQ(control<QPushButton>(d, "BitBtn2").text(), "&Padrón Retenidos");
            EXPECT_EQ(control<QComboBox>(d, "DBLookupComboBox1").itemText(0), "GOMEZ ANA");
            choose(d, "DBLookupComboBox1", "NUÑEZ SRL");
            EXPECT_EQ(shown(d, "DBEdit1"), "30712345674");
            // The trailing space is kept as the fixture stores it.
            EXPECT_EQ(shown(d, "DBEdit4"), "SAN JUAN ");
            EXPECT_FALSE(edit(d, "DBEdit2").isEnabled());
            click(d, "BitBtn1"); // cancelled: no party is added
        },
    });
}

// The party dialog's register button leads to the register and its new-party screen, driven by the
// last two handlers; once they close, the new party can be chosen in the dialog.
TEST(TFPartesOperacion, APartyAddedThroughTheRegisterIsChosenAtOnce) {
    EntryScreens s;
    s.run({
        [&](QWidget& w) {
            enterContract(w);
            click(w, "BBParte");
            EXPECT_EQ(control<QTableWidget>(w, "DBGrid1").item(0, 0)->text(), "ÑANDÚ SA");
            click(w, "BitBtn1");
        },
        [&](QWidget& d) {
            // By the time this click returns, the party typed in the last handler exists, so it
            // can be chosen on the next line.
            click(d, "BitBtn2"); // the register, then its party screen
            choose(d, "DBLookupComboBox1", "ÑANDÚ SA");
            EXPECT_EQ(shown(d, "DBEdit1"), "27333333339");
            click(d, "BBPadron");
        },
        [&](QWidget& padron) {
            click(padron, "BNuevo");
            click(padron, "BVolver");
        },
        [&](QWidget& party) {
            // Letters outside ASCII go key by key with their text, as a keyboard sends them.
            QWidget& name = control<QWidget>(party, "DBEdit1");
            name.setFocus();
            for (const QChar c : QStringLiteral("ñandú sa"))
                QTest::sendKeyEvent(QTest::Click, &name, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            typeInto(party, "DBEdit2", "27333333339");
            typeInto(party, "DBEdit3", "CALLE 1");
            typeInto(party, "DBComboBox1", "RIVADAVIA");
            typeInto(party, "DBEdit4", "5400");
            typeInto(party, "DBComboBox2", "SAN JUAN ");
            click(party, "BitBtn2");
        },
    });
    // The register table holds the new party alongside the fixture's.
    EXPECT_EQ(s.dm->TRetenidos->recordCount(), 4);
}

TEST(TFNew_Operaciones, MissingValuationIsToldOnceForTheChosenBrand) {
    EntryScreens s;
    s.run({[&](QWidget& w) {
        typeDate(w, "10062026");
        choose(w, "DBLookupComboBox1", "Transferencia");
        choose(w, "DBLookupComboBox2", "AUTOMOVIL");
        typeInto(w, "DBEdit2", "2020");
        fixtures::pressEnter(w);
        QApplication::processEvents();
        QWidget& brands = control<QWidget>(w, "DBLookupComboBox3");
        ASSERT_EQ(QApplication::focusWidget(), &brands);
        // A brand picked from the keyboard that has no valuation for the year.
        s.dialogs.expect(kAtencion, QStringLiteral("No se posee Avaluo para esa Marca, Modelo y "
                                                   "Año de Fabricación."));
        // V picks VW-GOL, the only fixture brand starting with that letter, which has no valuation
        // for 2020.
        QTest::keyClick(&brands, Qt::Key_V);
        EXPECT_EQ(s.text("Cod_marca_modelo"), "VW-GOL");
        // Moving on to the amount withdraws the notice: it is not told again.
        edit(w, "DBEdit4").setFocus();
        QApplication::processEvents(); // the clerk's pause before typing
        typeInto(w, "DBEdit4", "1000");
        typeInto(w, "DBEdit19", "100");
        edit(w, "DBEdit4").setFocus();
        // With no valuation the valued amount shows zero.
        EXPECT_EQ(shown(w, "DBEdit18"), "$ 0.00");
        click(w, "BitBtn1");
    }});
    // Exactly one dialog was shown during the whole entry, the missing-valuation notice.
    EXPECT_EQ(s.dialogs.shown.size(), 1u);
}

} // namespace
