// SPDX-License-Identifier: GPL-3.0-or-later
#include "realinput/ClerkSteps.h"

#include "app/ui/Application.h"
#include "store/TDModulo.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QMessageBox>

namespace realinput {

// Read on the program's thread. It returns an empty string when no visible drop-down has that
// name, and an empty string from itemText when `row` is out of range.
QString ClerkAtDesk::entryOf(const QString& comboName, int row) const {
    return desk.read<QString>([&] {
        auto* combo = qobject_cast<QComboBox*>(findVisible(comboName));
        return combo ? combo->itemText(row) : QString();
    });
}

void ClerkAtDesk::expectFocus(const QString& objectName) {
    desk.waitForFocus(objectName);
}

// Each turn waits up to `quietMs` for a modal QMessageBox or a TFAtencion notice, records it,
// presses Return and waits for it to go. The first wait that times out ends the loop, so boxes
// that open one after another are all captured in order.
QList<std::pair<QString, QString>> ClerkAtDesk::answerAll(int quietMs) {
    QList<std::pair<QString, QString>> seen;
    for (;;) {
        std::pair<QString, QString> box;
        const bool opened = desk.waitUntil(
            [&] {
                QWidget* w = QApplication::activeModalWidget();
                if (auto* m = qobject_cast<QMessageBox*>(w)) {
                    box = {m->windowTitle(), m->text()};
                    return true;
                }
                // A notice: its visible lines are its text.
                if (w && w->objectName() == QStringLiteral("TFAtencion")) {
                    QStringList lines;
                    for (const QLabel* l : w->findChildren<QLabel*>())
                        if (l->isVisible() && !l->text().isEmpty()) lines << l->text();
                    // A notice has no caption of its own, so its objectName stands in the
                    // caption's place in the pair.
                    box = {w->objectName(), lines.join(QLatin1Char(' '))};
                    return true;
                }
                return false;
            },
            quietMs);
        if (!opened) return seen;
        seen.push_back(box);
        // Lets the box finish opening and take the keyboard before Return is sent to it.
        desk.settle();
        desk.keys(QStringLiteral("Return"));
        // This only waits while a message box with the same text is still active. A notice is not
        // checked here, and the result is ignored, so the next turn starts regardless.
        desk.waitUntil([&] {
            QWidget* w = QApplication::activeModalWidget();
            auto* m = qobject_cast<QMessageBox*>(w);
            return !(m && m->text() == box.second);
        });
    }
}

// Counts rows, not occurrences: a row holding `text` twice counts once.
int ClerkAtDesk::rowsWith(const QString& table, const QString& text) const {
    int n = 0;
    for (const QString& row : tableRows(table))
        if (row.contains(text)) ++n;
    return n;
}

// The date goes in as eight digits, day, month and year, with no separators. Each Return moves the
// focus, and expectFocus checks that the date's Return lands on DBEdit16 before the receipt is
// typed.
void ClerkAtDesk::startOperation(const QString& recibo) {
    desk.menu({QStringLiteral("Declaraciones &Juradas"), QStringLiteral("&Operaciones")});
    desk.waitWindow(QStringLiteral("VREL - Operaciones"));
    desk.click(QStringLiteral("BBNewOperacion"));
    desk.waitWindow(QStringLiteral("Alta de Operaciones"));
    expectFocus(QStringLiteral("DBEdit1"));
    desk.type(QDate::currentDate().toString(QStringLiteral("ddMMyyyy")));
    desk.keys(QStringLiteral("Return"));
    expectFocus(QStringLiteral("DBEdit16"));
    desk.type(recibo);
    desk.keys(QStringLiteral("Return"));
}

// Read on the program's thread from the data module's TOperaciones_temp table. It returns an empty
// string while that table is closed.
QString ClerkAtDesk::scratchField(const QString& field) const {
    return desk.read<QString>([&] {
        store::Table& op = *program_->application().dataModule().TOperaciones_temp;
        return op.isOpen() ? op.field(field).displayText() : QString();
    });
}

// With an empty `cuit` the CUIT field is never touched; Home puts the cursor at the field's start
// before the digits are typed.
void ClerkAtDesk::enterAgent(const QString& name, const QString& cuit,
                             const std::function<void()>& beforeSaving) {
    desk.menu({QStringLiteral("&Datos del Agente")});
    desk.waitWindow(QStringLiteral("VREL - Agente de Recaudación e Información"));
    desk.clickInto(QStringLiteral("DBERazonAgente"));
    desk.type(name);
    if (!cuit.isEmpty()) {
        desk.clickInto(QStringLiteral("DBECuitAgente"));
        desk.keys(QStringLiteral("Home"));
        desk.type(cuit);
    }
    // Picks whatever entry sits in row 1, reading its text from the drop-down first, so the test
    // does not depend on that entry's wording.
    desk.pickByMouse(QStringLiteral("DBLookupComboBox1"), entryOf("DBLookupComboBox1", 1));
    desk.clickInto(QStringLiteral("DBEdit5"));
    desk.type(QStringLiteral("AV. SAN MARTÍN 1234"));
    desk.keys(QStringLiteral("Tab"));
    desk.type(QStringLiteral("rosario"));
    desk.keys(QStringLiteral("Tab"));
    desk.pickByMouse(QStringLiteral("DBComboBox3"), QStringLiteral("SANTA FE"));
    desk.clickInto(QStringLiteral("DBEdit6"));
    desk.type(QStringLiteral("2000"));
    // The commercial address by keyboard: the pick lists complete what is typed.
    desk.keys(QStringLiteral("Tab"));
    expectFocus(QStringLiteral("DBEdit7"));
    desk.type(QStringLiteral("Córdoba 960"));
    desk.keys(QStringLiteral("Tab"));
    desk.type(QStringLiteral("rosa"));
    // Four typed letters must already have completed to the full city name before Tab leaves the
    // field.
    EXPECT_EQ(desk.textOf(QStringLiteral("DBComboBox4")), QStringLiteral("ROSARIO"));
    desk.keys(QStringLiteral("Tab"));
    desk.type(QStringLiteral("santa f"));
    EXPECT_EQ(desk.textOf(QStringLiteral("DBComboBox5")), QStringLiteral("SANTA FE"));
    desk.keys(QStringLiteral("Tab"));
    desk.type(QStringLiteral("2000"));
    // When given, the callback finishes the screen itself: no save is clicked and nothing waits
    // for the screen to close.
    if (beforeSaving) {
        beforeSaving();
        return;
    }
    desk.click(QStringLiteral("BitBtn1")); // "&Guardar"
    // Gives the screen 5 seconds to close; a refused value that keeps it open ends the scenario
    // with Missing.
    if (!desk.waitUntil([] { return !findVisible(QStringLiteral("TFAgente")); }, 5000))
        throw Missing("la pantalla del agente no se cerró al guardar");
}

// Every party gets the same address and document type C. After each "&Aceptar" the list window
// must be active again before the next party is entered.
void ClerkAtDesk::enterParties(const QList<std::pair<QString, QString>>& namesAndCuits) {
    desk.menu({QStringLiteral("Declaraciones &Juradas"), QStringLiteral("&Padron de Retenidos")});
    desk.waitWindow(QStringLiteral("VREL - Padrón de Retenidos"));
    for (const auto& [name, cuit] : namesAndCuits) {
        desk.click(QStringLiteral("BNuevo"));
        desk.waitWindow(QStringLiteral("VREL - Contribuyentes Retenidos"));
        desk.clickInto(QStringLiteral("DBEdit1"));
        desk.type(name);
        desk.keys(QStringLiteral("Tab"));
        desk.type(QStringLiteral("BV. OROÑO 55"));
        desk.keys(QStringLiteral("Tab"));
        desk.pickByMouse(QStringLiteral("DBComboBox2"), QStringLiteral("SANTA FE"));
        desk.pickByMouse(QStringLiteral("DBComboBox1"), QStringLiteral("ROSARIO"));
        desk.clickInto(QStringLiteral("DBEdit4"));
        desk.type(QStringLiteral("2000"));
        desk.click(QStringLiteral("DBRadioGroup1_C"));
        desk.clickInto(QStringLiteral("DBEdit2"));
        desk.keys(QStringLiteral("Home"));
        desk.type(cuit);
        desk.click(QStringLiteral("BitBtn2")); // "&Aceptar"
        desk.waitWindow(QStringLiteral("VREL - Padrón de Retenidos"));
    }
    desk.click(QStringLiteral("BVolver"));
    // The result is ignored, so a list screen that stays open does not stop the scenario here.
    desk.waitUntil([] { return !findVisible(QStringLiteral("TFPadronRetenidos")); });
}

} // namespace realinput
