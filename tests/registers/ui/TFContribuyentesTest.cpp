// SPDX-License-Identifier: GPL-3.0-or-later
// The party screen: typing, document types and masks, the CUIT check, completeness, the
// duplicate document, and the pick lists of the address fields.
#include "registers/ui/TFContribuyentes.h"

#include "RegisterScreenFixture.h"
#include "fixtures/TestDatabase.h"
#include "registers/ui/PickLists.h"
#include "store/TDModulo.h"
#include "store/Windows1252.h"
#include "ui_fixtures/ScreenHarness.h"
#include "ui_fixtures/ScreenModule.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using fixtures::choose;
using fixtures::click;
using fixtures::control;
using fixtures::execScreen;
using fixtures::typeInto;
using ports::Notice;
using registers::ui::TFContribuyentes;

namespace {

// Two parties: Acosta with a valid eleven-digit CUIT (type C) and Gomez with an eight-digit D.N.I.
// (type D).
const QByteArray kParties =
    "Retenido_id,Razon_social,Tipo_doc,Cuit_doc,Domicilio,Cp,Localidad,Provincia,Importado\n"
    "1,ACOSTA JUAN,C,20123456786,SAN MARTIN 10,2000,ROSARIO,SANTA FE,S\n"
    "2,GOMEZ ANA,D,12345678,BELGRANO 5,2000,ROSARIO,SANTA FE,S\n";

// Opens a module whose TRetenidos holds the two parties, and builds the party screen over it.
struct PartyScreen : fixtures::ScreenModule<TFContribuyentes> {
    PartyScreen() : ScreenModule(QStringLiteral("TRetenidos"), kParties) {}
    store::Table& parties() { return *dm->TRetenidos; }
    QString field(const char* name) { return parties().field(QLatin1String(name)).asText(); }
    void goTo(const char* name) {
        // An ASSERT inside this void helper returns only from goTo. A missing name marks the test
        // failed, but the caller goes on.
        ASSERT_TRUE(parties().locate(QStringLiteral("Razon_social"), QString::fromLatin1(name)));
    }
};

QLineEdit& edit(QWidget& w, const char* name) {
    return control<QLineEdit>(w, QLatin1String(name));
}

QWidget* focused() {
    return QApplication::focusWidget();
}

// Types any text, accents and letters outside ASCII included, key by key.
void typeText(QWidget& w, const char* name, const QString& text) {
    // The focus is given first, then each character is sent as its own key event with the
    // character as its text. The control's key handling, such as upper-casing and code-page
    // refusal, therefore sees every character, which setting the text directly would skip.
    QWidget& target = control<QWidget>(w, QLatin1String(name));
    target.setFocus(Qt::OtherFocusReason);
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, &target, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A new row starts as a CUIT. The typed name is upper-cased, accents included. A CUIT that fails
// the check is refused. Switching to D.N.I. clears the number and applies the eight-digit mask. A
// locality outside the list is stored as typed. Aceptar (BitBtn2) posts a third row.
TEST(TFContribuyentes, NewPartyTypedAsTheRulesSay) {
    PartyScreen s;
    // Appending before the screen opens makes the screen work on a new row.
    s.parties().append();
    const int result = execScreen(*s.screen, [&](QWidget& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("VREL - Contribuyentes Retenidos"));
        EXPECT_EQ(focused(), &edit(w, "DBEdit1"));
        // A new party starts as a CUIT, with the CUIT mask.
        EXPECT_TRUE(control<QRadioButton>(w, "DBRadioGroup1_C").isChecked());
        // A CUIT mask allows 11 digits.
        EXPECT_EQ(edit(w, "DBEdit2").maxLength(), 11);

        typeText(w, "DBEdit1", QStringLiteral("pérez y cía"));
        EXPECT_EQ(edit(w, "DBEdit1").text(), QStringLiteral("PÉREZ Y CÍA"));

        // A CUIT that fails the check is refused as the focus leaves the number.
        typeInto(w, "DBEdit2", "20123456787");
        // Registered before typing into DBEdit3, since moving the focus off the number is what
        // runs the check.
        s.dialogs.expectNotice(Notice::MCuit_Invalido);
        typeInto(w, "DBEdit3", "san martin 10");
        // The refused number reaches neither the row nor the control.
        EXPECT_TRUE(s.parties()[QStringLiteral("Cuit_doc")].isNull());
        EXPECT_EQ(edit(w, "DBEdit2").text(), QString());

        // D.N.I.: the number is cleared and takes at most 8 digits, with no check digit.
        typeInto(w, "DBEdit2", "2012");
        click(w, "DBRadioGroup1_D");
        EXPECT_EQ(s.field("Tipo_doc"), QStringLiteral("D"));
        EXPECT_TRUE(s.parties()[QStringLiteral("Cuit_doc")].isNull());
        EXPECT_EQ(edit(w, "DBEdit2").text(), QString());
        EXPECT_EQ(edit(w, "DBEdit2").property("editMask").toString(),
                  QStringLiteral("99999999;0;_"));
        // Ten digits are typed; the D.N.I. mask keeps the first 8, giving "87654321".
        typeInto(w, "DBEdit2", "8765432109");
        EXPECT_EQ(edit(w, "DBEdit2").text(), QStringLiteral("87654321"));

        // A locality that is not in the list is stored as typed.
        typeInto(w, "DBComboBox1", "PUEBLO NUEVO");
        // The postal code takes only digits, so "20x00" is stored as "2000".
        typeInto(w, "DBEdit4", "20x00");
        EXPECT_EQ(edit(w, "DBEdit4").text(), QStringLiteral("2000"));
        choose(w, "DBComboBox2", QStringLiteral("SAN JUAN "));
        click(w, "BitBtn2");
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(s.parties().state(), store::Table::State::Browse);
    EXPECT_EQ(s.parties().recordCount(), 3);
    EXPECT_EQ(s.field("Razon_social"), QStringLiteral("PÉREZ Y CÍA"));
    EXPECT_EQ(s.field("Tipo_doc"), QStringLiteral("D"));
    EXPECT_EQ(s.field("Cuit_doc"), QStringLiteral("87654321"));
    EXPECT_EQ(s.field("Domicilio"), QStringLiteral("SAN MARTIN 10"));
    EXPECT_EQ(s.field("Localidad"), QStringLiteral("PUEBLO NUEVO"));
    EXPECT_EQ(s.field("Cp"), QStringLiteral("2000"));
    EXPECT_EQ(s.field("Provincia"), QStringLiteral("SAN JUAN "));
}

// Aceptar on an incomplete new row shows the notice and keeps the window open. The focus goes to
// the first missing item in the screen's order: first the number, then, once that is filled, the
// locality, before the postal code and the province. Cancelling with BitBtn1 drops the appended
// row, so 2 rows remain.
TEST(TFContribuyentes, IncompletePartyStaysWithTheFocusOnTheFirstMissingItem) {
    PartyScreen s;
    s.parties().append();
    const int result = execScreen(*s.screen, [&](QWidget& w) {
        typeInto(w, "DBEdit1", "NUEVO");
        typeInto(w, "DBEdit3", "CALLE 1");
        s.dialogs.expect(QStringLiteral("Atención"),
                         QStringLiteral("Datos del Contribuyente Incompletos, Revise."));
        click(w, "BitBtn2");
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(focused(), &edit(w, "DBEdit2")); // item 2, the number
        typeInto(w, "DBEdit2", "20123456786");
        s.dialogs.expect(QStringLiteral("Atención"),
                         QStringLiteral("Datos del Contribuyente Incompletos, Revise."));
        click(w, "BitBtn2");
        EXPECT_EQ(focused(), &control<QComboBox>(w, "DBComboBox1")); // 4, the locality
        click(w, "BitBtn1");
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(s.parties().state(), store::Table::State::Browse);
    EXPECT_EQ(s.parties().recordCount(), 2);
}

// A CUIT typed just before the clerk switches to another window is checked again by
// "&Aceptar", pressed while that window is still the active one.
TEST(TFContribuyentes, ACuitLeftWhileAnotherWindowIsActiveIsCheckedOnAceptar) {
    // Acosta's row is edited through the shared helper. The invalid CUIT must never be stored, and
    // the valid one typed afterwards must be readable from a second connection.
    PartyScreen s;
    s.goTo("ACOSTA JUAN");
    const int result = execScreen(*s.screen, [&](QWidget& w) {
        registertest::saveACuitLeftForAnotherWindow(w, s.dialogs, "DBEdit2", "BitBtn2",
                                                    "20111111112");
    });
    EXPECT_EQ(result, QDialog::Accepted);
    auto other = s.db.open();
    store::Table stored(*other, store::tableDef(QStringLiteral("TRetenidos")));
    stored.open();
    EXPECT_TRUE(stored.locate(QStringLiteral("Cuit_doc"), QStringLiteral("20111111112")));
    EXPECT_FALSE(stored.locate(QStringLiteral("Cuit_doc"), QStringLiteral("20123456787")));
}

// Gomez is the current row when a new row is appended with Acosta's CUIT. Aceptar shows the
// duplicate notice and keeps the window open, now showing Gomez's row and D.N.I. type. Cancelling
// leaves two rows, with Gomez current.
TEST(TFContribuyentes, DuplicateWhileAddingStaysOpenOnThePreviousRow) {
    PartyScreen s;
    s.goTo("GOMEZ ANA");
    s.parties().append();
    const int result = execScreen(*s.screen, [&](QWidget& w) {
        typeInto(w, "DBEdit1", "OTRO");
        typeInto(w, "DBEdit2", "20123456786"); // Acosta's CUIT
        typeInto(w, "DBEdit3", "CALLE 2");
        typeInto(w, "DBComboBox1", "ROSARIO");
        typeInto(w, "DBEdit4", "2000");
        typeInto(w, "DBComboBox2", "SANTA FE");
        s.dialogs.expectNotice(Notice::MContribuyente_Repetido);
        click(w, "BitBtn2");
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(edit(w, "DBEdit1").text(), QStringLiteral("GOMEZ ANA"));
        EXPECT_EQ(edit(w, "DBEdit2").text(), QStringLiteral("12345678"));
        EXPECT_TRUE(control<QRadioButton>(w, "DBRadioGroup1_D").isChecked());
        click(w, "BitBtn1");
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(s.parties().recordCount(), 2);
    EXPECT_EQ(s.field("Razon_social"), QStringLiteral("GOMEZ ANA"));
}

// On Acosta's row the drop-downs select no entry but show the row's text. Choosing type L puts the
// table in Edit, clears the number and sets the eight-digit limit. Closing the window cancels, so
// the row is back in Browse with type C and its number.
TEST(TFContribuyentes, ChangingTheTypeOfARowClearsItsNumberUntilCancelled) {
    PartyScreen s;
    s.goTo("ACOSTA JUAN");
    const int result = execScreen(*s.screen, [&](QWidget& w) {
        EXPECT_EQ(edit(w, "DBEdit2").text(), QStringLiteral("20123456786"));
        // The drop-downs select no entry; they show the row's values.
        auto& localidad = control<QComboBox>(w, "DBComboBox1");
        EXPECT_EQ(localidad.currentIndex(), -1);
        EXPECT_EQ(localidad.currentText(), QStringLiteral("ROSARIO"));
        EXPECT_EQ(s.parties().state(), store::Table::State::Browse);
        click(w, "DBRadioGroup1_L");
        EXPECT_EQ(s.parties().state(), store::Table::State::Edit);
        EXPECT_TRUE(s.parties()[QStringLiteral("Cuit_doc")].isNull());
        EXPECT_EQ(s.field("Tipo_doc"), QStringLiteral("L"));
        EXPECT_EQ(edit(w, "DBEdit2").maxLength(), 8);
        w.close(); // closing the window is "&Cancelar"
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(s.parties().state(), store::Table::State::Browse);
    EXPECT_EQ(s.field("Tipo_doc"), QStringLiteral("C"));
    EXPECT_EQ(s.field("Cuit_doc"), QStringLiteral("20123456786"));
}

// Each run uses a fresh screen and opens rows one after another. Each opening must show the mask
// and number of the current row's type, whatever the previous opening showed. The first run
// chooses D on Acosta and cancels, then opens Acosta again. The second run goes D, C, D.
TEST(TFContribuyentes, TheNumberShowsThroughTheMaskOfTheRowsTypeWhateverWasShownBefore) {
    struct Opening {
        const char* party;
        const char* mask;
        const char* number;
        const char* chosen; // a type chosen, then cancelled, before the screen closes
    };
    const Opening cuitAfterDni[] = {
        {"ACOSTA JUAN", "99999999999;0;_", "20123456786", "DBRadioGroup1_D"},
        {"ACOSTA JUAN", "99999999999;0;_", "20123456786", nullptr},
    };
    const Opening dniThenCuit[] = {
        {"GOMEZ ANA", "99999999;0;_", "12345678", nullptr},
        {"ACOSTA JUAN", "99999999999;0;_", "20123456786", nullptr},
        {"GOMEZ ANA", "99999999;0;_", "12345678", nullptr},
    };
    for (const auto& run : {std::vector<Opening>(std::begin(cuitAfterDni), std::end(cuitAfterDni)),
                            std::vector<Opening>(std::begin(dniThenCuit), std::end(dniThenCuit))}) {
        PartyScreen s;
        for (const Opening& o : run) {
            SCOPED_TRACE(o.party);
            s.goTo(o.party);
            execScreen(*s.screen, [&](QWidget& w) {
                EXPECT_EQ(edit(w, "DBEdit2").property("editMask").toString(),
                          QLatin1String(o.mask));
                EXPECT_EQ(edit(w, "DBEdit2").text(), QLatin1String(o.number));
                if (o.chosen) click(w, QLatin1String(o.chosen));
                click(w, "BitBtn1");
            });
            EXPECT_EQ(s.field("Cuit_doc"), QLatin1String(o.number));
        }
    }
}

// A seven-digit D.N.I. shows its one blank position with the mask's "_", giving "7654321_". It is
// stored unpadded, with no CUIT notice, when the focus moves to the name. typeInto adds to the
// name, so "A" turns it into "GOMEZ ANAA", which Aceptar keeps.
TEST(TFContribuyentes, ADniNumberGetsNoCheckDigitTestAndShowsItsBlankPositions) {
    PartyScreen s;
    s.goTo("GOMEZ ANA");
    execScreen(*s.screen, [&](QWidget& w) {
        auto& number = edit(w, "DBEdit2");
        number.clear();
        typeInto(w, "DBEdit2", "7654321");
        EXPECT_EQ(number.displayText(), QStringLiteral("7654321_"));
        typeInto(w, "DBEdit1", "A");
        EXPECT_EQ(s.field("Cuit_doc"), QStringLiteral("7654321"));
        click(w, "BitBtn2");
    });
    EXPECT_EQ(s.field("Cuit_doc"), QStringLiteral("7654321"));
    EXPECT_EQ(s.field("Razon_social"), QStringLiteral("GOMEZ ANAA"));
}

// Characters that Windows-1252 lacks are refused with a notice naming the character, and the rest
// of the input is kept. This holds for typed keys, for a paste and for the locality drop-down.
TEST(TFContribuyentes, ACharacterOutsideWindows1252IsRefusedAsTypedOrPastedAndTheRestKept) {
    PartyScreen s;
    s.goTo("ACOSTA JUAN");
    execScreen(*s.screen, [&](QWidget& w) {
        auto& name = edit(w, "DBEdit1");
        name.clear();
        // Typed: "ł" becomes "Ł", which the code page lacks.
        s.dialogs.expect(QStringLiteral("Atención"), store::windows1252::refusalMessage(U'Ł'));
        // "ł" is upper-cased to "Ł", which the code page lacks. It is refused, and the other
        // letters remain as "UKASZ".
        typeText(w, "DBEdit1", QStringLiteral("łukasz"));
        EXPECT_EQ(name.text(), QStringLiteral("UKASZ"));
        // The dialog count is waited for before each next step, so the counts 2 and 3 below refer
        // to the paste and the locality.
        fixtures::waitUntil([&] { return s.dialogs.shown.size() == 1; });

        // Pasted inside a name: only the emoji goes.
        name.setText(QStringLiteral("REGISTRO Nº 3 PEÑA"));
        // Position 14 is after "REGISTRO Nº 3 ", just before "PEÑA".
        name.setCursorPosition(14);
        QGuiApplication::clipboard()->setText(QStringLiteral("DE LA 😀"));
        s.dialogs.expect(QStringLiteral("Atención"), store::windows1252::refusalMessage(U'😀'));
        QTest::keyClick(&name, Qt::Key_V, Qt::ControlModifier);
        // Only the emoji is dropped. The six characters "DE LA " are inserted at 14, so the cursor
        // ends at 14 + 6 = 20.
        EXPECT_EQ(name.text(), QStringLiteral("REGISTRO Nº 3 DE LA PEÑA"));
        EXPECT_EQ(name.cursorPosition(), 20);
        fixtures::waitUntil([&] { return s.dialogs.shown.size() == 2; });
        EXPECT_EQ(s.dialogs.shown.size(), 2u);

        // The drop-downs of the address refuse it too.
        auto& locality = control<QComboBox>(w, "DBComboBox1");
        locality.lineEdit()->clear();
        s.dialogs.expect(QStringLiteral("Atención"), store::windows1252::refusalMessage(U'\u20AD'));
        // "ROSARIO" is followed by U+20AD. Only that last character is refused, and the locality
        // keeps "ROSARIO".
        typeText(w, "DBComboBox1", QStringLiteral("ROSARIO") + QChar(0x20AD));
        EXPECT_EQ(locality.currentText(), QStringLiteral("ROSARIO"));
        fixtures::waitUntil([&] { return s.dialogs.shown.size() == 3; });
        click(w, "BitBtn2");
    });
    EXPECT_EQ(s.field("Razon_social"), QStringLiteral("REGISTRO Nº 3 DE LA PEÑA"));
    EXPECT_EQ(s.field("Localidad"), QStringLiteral("ROSARIO"));
}

// Enter moves the focus from the name to the address (DBEdit3), not to the number. Enter in the
// number, the last field, moves the focus to BitBtn2 without accepting, so the window stays open.
TEST(TFContribuyentes, EnterMovesToTheNextControl) {
    PartyScreen s;
    s.goTo("ACOSTA JUAN");
    execScreen(*s.screen, [&](QWidget& w) {
        EXPECT_EQ(focused(), &edit(w, "DBEdit1"));
        fixtures::pressEnter(w);
        EXPECT_EQ(focused(), &edit(w, "DBEdit3"));
        edit(w, "DBEdit2").setFocus();
        fixtures::pressEnter(w); // the last field: the focus moves on, nothing is pressed
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(focused(), &control<QWidget>(w, "BitBtn2"));
        click(w, "BitBtn1");
    });
}

// Returns an empty name when nothing has focus, so the ASSERTs below fail with a message instead
// of dereferencing null.
QString focusedName() {
    return focused() ? focused()->objectName() : QString();
}

// Two parties are appended one after another on the same screen, each entered with the keyboard
// alone. The focus order must be the same on every opening: name, address, province, locality,
// postal code, document group, number, then Aceptar. With the two starting rows the table ends
// with 2 + 2 = 4.
TEST(TFContribuyentes, KeyboardAloneFromTheNameToAceptarOnEveryOpening) {
    PartyScreen s;
    const char* const numbers[] = {"30111222", "30111223"};
    for (const char* number : numbers) {
        SCOPED_TRACE(number);
        s.parties().append();
        const int result = execScreen(*s.screen, [&](QWidget& w) {
            const std::pair<const char*, QString> steps[] = {
                {"DBEdit1", QStringLiteral("ñandú peña")},
                {"DBEdit3", QStringLiteral("güemes 10")},
                {"DBComboBox2", QStringLiteral("SANTA FE")},
                {"DBComboBox1", QStringLiteral("ROSARIO")},
                {"DBEdit4", QStringLiteral("2000")},
            };
            for (const auto& [name, text] : steps) {
                ASSERT_EQ(focusedName(), QLatin1String(name));
                fixtures::typeHere(text);
                fixtures::pressEnter(w);
            }
            // The document group is one stop, at its checked item; the arrows choose.
            ASSERT_EQ(focusedName(), QStringLiteral("DBRadioGroup1_C"));
            // Down inside the group moves both the focus and the check from C to D.
            QTest::keyClick(focused(), Qt::Key_Down);
            EXPECT_EQ(focusedName(), QStringLiteral("DBRadioGroup1_D"));
            EXPECT_TRUE(control<QRadioButton>(w, "DBRadioGroup1_D").isChecked());
            fixtures::pressEnter(w);
            ASSERT_EQ(focusedName(), QStringLiteral("DBEdit2"));
            fixtures::typeHere(QString::fromLatin1(number));
            fixtures::pressEnter(w);
            ASSERT_EQ(focusedName(), QStringLiteral("BitBtn2"));
            QTest::keyClick(focused(), Qt::Key_Space);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(s.field("Razon_social"), QStringLiteral("ÑANDÚ PEÑA"));
        EXPECT_EQ(s.field("Domicilio"), QStringLiteral("GÜEMES 10"));
        EXPECT_EQ(s.field("Tipo_doc"), QStringLiteral("D"));
        EXPECT_EQ(s.field("Cuit_doc"), QLatin1String(number));
        EXPECT_EQ(s.field("Cp"), QStringLiteral("2000"));
        EXPECT_EQ(s.field("Provincia"), QStringLiteral("SANTA FE"));
    }
    EXPECT_EQ(s.parties().recordCount(), 4);
}

// The province list holds 25 entries: 24 names, with TUCUMAN last at index 23, followed by an
// empty entry. "SAN JUAN " keeps its trailing space. The localities hold 328 entries, with ZAVALLA
// at 326 followed by an empty entry.
TEST(PickLists, ProvincesAndLocalitiesEndWithAnEmptyEntry) {
    const QStringList& provincias = registers::ui::provincias();
    ASSERT_EQ(provincias.size(), 25);
    EXPECT_EQ(provincias.first(), QStringLiteral("BUENOS AIRES"));
    EXPECT_EQ(provincias[23], QStringLiteral("TUCUMAN"));
    EXPECT_TRUE(provincias.contains(QStringLiteral("SAN JUAN ")));
    EXPECT_TRUE(provincias.contains(QStringLiteral("ISLAS MALVINAS")));
    EXPECT_EQ(provincias.last(), QString());
    const QStringList& localidades = registers::ui::localidades();
    ASSERT_EQ(localidades.size(), 328);
    EXPECT_EQ(localidades.first(), QStringLiteral("ACHIRAS"));
    EXPECT_EQ(localidades[326], QStringLiteral("ZAVALLA"));
    EXPECT_EQ(localidades.last(), QString());
}

} // namespace
