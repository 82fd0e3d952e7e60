// SPDX-License-Identifier: GPL-3.0-or-later
// A clerk's month by real hand: the first start on a new machine, the agent, two withheld
// parties, an operation entered by mouse and one by keyboard only, the register (search,
// annulment), the declaration, its export file to "C:" and a backup.
#include "realinput/ClerkSteps.h"

#include <QDate>

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace realinput {

class MonthWalk : public ClerkAtDesk {
protected:
    // The party dialog: the withheld party picked by mouse, then "&Aceptar".
    void addParty(const QString& name) {
        desk.click(QStringLiteral("BBParte"));
        desk.waitWindow(QStringLiteral("Partes Intervinientes"));
        desk.pickByMouse(QStringLiteral("DBLookupComboBox1"), name);
        // BBPadron is the button that accepts this dialog. Waiting for the entry window's caption
        // afterwards proves the dialog has closed, so the caller's next click or key reaches the
        // operation being entered.
        desk.click(QStringLiteral("BBPadron"));
        desk.waitWindow(QStringLiteral("Alta de Operaciones"));
    }
    // "&Aceptar" of the entry: the receipts go to PDF files (no printer here), then the commit.
    QList<std::pair<QString, QString>> acceptOperation() {
        // Every message box that the accept raises is answered and collected as a caption and text
        // pair. The list is returned so the caller can count the notices, and the method returns
        // only once the operations list is back in front.
        desk.click(QStringLiteral("BitBtn7"));
        const auto told = answerAll();
        desk.waitWindow(QStringLiteral("VREL - Operaciones"));
        return told;
    }
};

TEST_F(MonthWalk, FromTheFirstStartToTheBackup) {
    confirmDate();
    enterAgent(QStringLiteral("NÚÑEZ Y CÍA REGISTRO SECCIONAL"), QStringLiteral("20172543597"));
    EXPECT_EQ(
        rowsWith(QStringLiteral("TAgentes"), QStringLiteral("NÚÑEZ Y CÍA REGISTRO SECCIONAL")), 1);
    enterParties({{QStringLiteral("PEÑALOZA JOSÉ"), QStringLiteral("20172543597")},
                  {QStringLiteral("MUÑOZ ÁNGELES"), QStringLiteral("27280335148")}});
    // tableRows keeps the CSV header line. Two withheld parties therefore read back as 3 lines:
    // the header plus two rows.
    EXPECT_EQ(tableRows(QStringLiteral("TRetenidos")).size(), 3);

    // A car transfer of fifteen million by mouse.
    startOperation(QStringLiteral("0000000101"));
    // The act is taken from the box's own first entry rather than named. The scenario works with
    // whatever acts the catalogue holds.
    const QString act = entryOf(QStringLiteral("DBLookupComboBox1"), 0);
    desk.pickByMouse(QStringLiteral("DBLookupComboBox1"), act);
    desk.pickByMouse(QStringLiteral("DBLookupComboBox2"), QStringLiteral("AUTOMOVIL"));
    desk.clickInto(QStringLiteral("DBEdit2"));
    desk.type(QStringLiteral("2020"));
    desk.keys(QStringLiteral("Return"));
    // The brand/model group appears only after the year is entered. DBLookupComboBox3 cannot be
    // picked from until GBMarcaModelo is visible.
    ASSERT_TRUE(desk.waitUntil([] { return findVisible(QStringLiteral("GBMarcaModelo")); }));
    desk.pickByMouse(QStringLiteral("DBLookupComboBox3"),
                     entryOf(QStringLiteral("DBLookupComboBox3"), 2));
    desk.clickInto(QStringLiteral("DBEdit8"));
    desk.type(QStringLiteral("ab"));
    // The plate field upper-cases as it is typed and shows its unfilled mask positions as "_".
    // Adding "c" then completes "ABC", which is looked up in the stored operations below.
    EXPECT_EQ(desk.textOf(QStringLiteral("DBEdit8")), QStringLiteral("AB_"));
    desk.type(QStringLiteral("c"));
    desk.clickInto(QStringLiteral("DBEdit15"));
    desk.type(QStringLiteral("123"));
    desk.clickInto(QStringLiteral("DBEdit4"));
    // A comma, as every clerk types it first: told in the field's words, then typed again.
    desk.type(QStringLiteral("15000000,50"));
    // Leaving the amount field is what runs its check. Exactly one message is expected for the
    // comma-separated amount.
    desk.click(QStringLiteral("DBEdit19"));
    const auto comma = answerAll();
    ASSERT_EQ(comma.size(), 1);
    EXPECT_EQ(comma[0].second,
              QStringLiteral("Importe Operación: \"15000000,50\" no es un importe; use el punto "
                             "como separador decimal (15000000.50)."));
    // Focus goes back to the amount after the message. ctrl+a then selects the rejected text, so
    // the retyped amount replaces it instead of being appended.
    expectFocus(QStringLiteral("DBEdit4"));
    desk.keys(QStringLiteral("ctrl+a"));
    desk.type(QStringLiteral("15000000.50"));
    desk.clickInto(QStringLiteral("DBEdit19"));
    // Once left, the field shows its display format: a "$ " prefix, thousands grouped by spaces
    // and "." as the decimal mark.
    EXPECT_EQ(desk.textOf(QStringLiteral("DBEdit4")), QStringLiteral("$ 15 000 000.50"));
    desk.type(QStringLiteral("100"));
    desk.keys(QStringLiteral("Return"));
    addParty(QStringLiteral("PEÑALOZA JOSÉ"));
    const QString total = desk.textOf(QStringLiteral("DBEdit12"));
    EXPECT_TRUE(total.startsWith(QStringLiteral("$ "))) << total.toStdString();
    // Back into the amount: its edit format, which reads back as the same amount.
    desk.clickInto(QStringLiteral("DBEdit4"));
    EXPECT_EQ(desk.textOf(QStringLiteral("DBEdit4")), QStringLiteral("15 000 000.50"));
    desk.keys(QStringLiteral("Tab"));
    // Entering and leaving the amount without typing must not change what the rules computed. The
    // total must read exactly as it did before.
    EXPECT_EQ(desk.textOf(QStringLiteral("DBEdit12")), total);
    Desk::screenshot(QStringLiteral(TRAMVEL_REALINPUT_FAILURES "/../realinput-pantallas"),
                     QStringLiteral("alta"));
    const auto printed = acceptOperation();
    EXPECT_EQ(printed.size(), 1) << "one notice for the two copies of the receipt";
    // The export writes the stored amount without its trailing zero, so 15000000.50 is matched as
    // 15000000.5.
    EXPECT_EQ(rowsWith(QStringLiteral("TOperaciones"), QStringLiteral("15000000.5")), 1);
    EXPECT_EQ(rowsWith(QStringLiteral("TOperaciones"), QStringLiteral("ABC")), 1);

    // Another by keyboard only, two parties.
    desk.click(QStringLiteral("BBNewOperacion"));
    desk.waitWindow(QStringLiteral("Alta de Operaciones"));
    expectFocus(QStringLiteral("DBEdit1"));
    desk.type(QDate::currentDate().toString(QStringLiteral("ddMMyyyy")));
    desk.keys(QStringLiteral("Return"));
    desk.type(QStringLiteral("0000000102"));
    desk.keys(QStringLiteral("Return"));
    // After the receipt number, focus skips the act and lands on the vehicle type. shift+Tab goes
    // back one field to the act.
    expectFocus(QStringLiteral("DBLookupComboBox2"));
    desk.keys(QStringLiteral("shift+Tab"));
    // alt+Down opens the act list, the two Downs move the highlight, and Return takes the
    // highlighted act.
    desk.keys(QStringLiteral("alt+Down Down Down Return"));
    const QString act2 = desk.textOf(QStringLiteral("DBLookupComboBox1"));
    EXPECT_FALSE(act2.isEmpty());
    EXPECT_EQ(scratchField(QStringLiteral("Actividad_look")), act2);
    desk.keys(QStringLiteral("Tab"));
    desk.type(QStringLiteral("au"));
    desk.keys(QStringLiteral("Return"));
    expectFocus(QStringLiteral("DBEdit2"));
    desk.type(QStringLiteral("2021"));
    desk.keys(QStringLiteral("Return"));
    expectFocus(QStringLiteral("DBLookupComboBox3"));
    desk.keys(QStringLiteral("alt+Down Down Return"));
    EXPECT_FALSE(scratchField(QStringLiteral("CodMarcaModLook")).isEmpty());
    // Return leaves the brand/model box for the plate field, as the next focus check requires.
    desk.keys(QStringLiteral("Return"));
    expectFocus(QStringLiteral("DBEdit8"));
    desk.type(QStringLiteral("xyz"));
    desk.keys(QStringLiteral("Return"));
    desk.type(QStringLiteral("987"));
    desk.keys(QStringLiteral("Return"));
    // The plate's number part took the field after the letters. The amount is next, and its Return
    // moves on to the field that takes "50".
    expectFocus(QStringLiteral("DBEdit4"));
    desk.type(QStringLiteral("28000000"));
    desk.keys(QStringLiteral("Return"));
    desk.type(QStringLiteral("50"));
    desk.keys(QStringLiteral("Return"));
    expectFocus(QStringLiteral("BBParte"));
    // Each round presses the focused BBParte button with space. Two typed letters then pick the
    // party, "MU" and "PE" each naming one of the two withheld parties, and alt+a accepts the
    // dialog.
    for (const QString& name : {QStringLiteral("MUÑOZ ÁNGELES"), QStringLiteral("PEÑALOZA JOSÉ")}) {
        desk.keys(QStringLiteral("space"));
        desk.waitWindow(QStringLiteral("Partes Intervinientes"));
        expectFocus(QStringLiteral("DBLookupComboBox1"));
        desk.type(name.left(2));
        EXPECT_EQ(desk.textOf(QStringLiteral("DBLookupComboBox1")), name);
        desk.keys(QStringLiteral("alt+a"));
        desk.waitWindow(QStringLiteral("Alta de Operaciones"));
    }
    // alt+a on the entry screen accepts the operation, and exactly one notice is expected for its
    // receipts.
    desk.keys(QStringLiteral("alt+a"));
    EXPECT_EQ(answerAll().size(), 1);
    desk.waitWindow(QStringLiteral("VREL - Operaciones"));
    // Both counts include the header line: 3 is two operations, and 4 is one party of the first
    // operation plus two of the second.
    EXPECT_EQ(tableRows(QStringLiteral("TOperaciones")).size(), 3);
    EXPECT_EQ(tableRows(QStringLiteral("TIntervinientes")).size(), 4);

    // The register: the first receipt found by its number and annulled, after two questions.
    desk.clickInto(QStringLiteral("Edit1"));
    desk.type(QStringLiteral("1"));
    desk.click(QStringLiteral("BitBtn5"));
    // settle lets the search refresh the register before BitBtn4 opens the annulment for the row
    // found.
    desk.settle();
    desk.click(QStringLiteral("BitBtn4"));
    desk.waitWindow(QStringLiteral("Anulación de Comprobantes"));
    Desk::screenshot(QStringLiteral(TRAMVEL_REALINPUT_FAILURES "/../realinput-pantallas"),
                     QStringLiteral("anulacion"));
    desk.click(QStringLiteral("BitBtn7")); // "&Anular"
    // Two confirmation boxes follow each other. Their texts are left unchecked (null text) and
    // each is answered with alt+s.
    answer(QStringLiteral("Atención"), QString(), QStringLiteral("alt+s"));
    answer(QStringLiteral("Atención"), QString(), QStringLiteral("alt+s"));
    desk.waitWindow(QStringLiteral("VREL - Operaciones"));
    const auto operations = records(QStringLiteral("TOperaciones"));
    // records drops the header, so the two operations remain. The first receipt, the one annulled,
    // is exported first.
    ASSERT_EQ(operations.size(), 2);
    EXPECT_EQ(operations[0]["Anulado"], QStringLiteral("S"));
    EXPECT_EQ(operations[1]["Anulado"], QStringLiteral("N"));
    desk.click(QStringLiteral("BitBtn7")); // "&Volver"

    // The declaration of this month, by mouse.
    const QDate today = QDate::currentDate();
    desk.menu({QStringLiteral("Declaraciones &Juradas"), QStringLiteral("&Generación de DDJJ")});
    desk.waitWindow(QStringLiteral("VREL - Declaraciones Mensuales"));
    desk.click(QStringLiteral("BitBtn2"));
    desk.waitWindow(QStringLiteral("VREL - Declaracioes Mensuales "));
    desk.pickByMouse(QStringLiteral("DBCBAnio"), QString::number(today.year()));
    desk.pickByMouse(QStringLiteral("DBLookupComboBox1"),
                     entryOf(QStringLiteral("DBLookupComboBox1"), today.month() - 1));
    desk.click(QStringLiteral("BitBtn2")); // "&Aceptar"
    // The messages are only printed. The outcome is checked through the stored declaration
    // instead.
    for (const auto& [caption, text] : answerAll())
        std::printf("declaración: [%s] %s\n", qPrintable(caption), qPrintable(text));
    desk.waitWindow(QStringLiteral("VREL - Declaraciones Mensuales"));
    const auto declarations = records(QStringLiteral("TDecl_juradas"));
    ASSERT_EQ(declarations.size(), 1);
    EXPECT_EQ(declarations[0]["Anio"], QString::number(today.year()));

    // Its export file to "C:" and the printed form.
    desk.click(QStringLiteral("BBGenInforme"));
    desk.waitWindow(QStringLiteral("Generación de Informes"));
    desk.click(QStringLiteral("BitBtn4")); // "&Informe en Disco"
    desk.waitWindow(QStringLiteral("Aguarde un Momento"));
    desk.click(QStringLiteral("BComenzar"));
    for (const auto& [caption, text] : answerAll(3000))
        std::printf("exportación: [%s] %s\n", qPrintable(caption), qPrintable(text));
    const QDir ddjj(databaseDir() + QStringLiteral("/ddjj"));
    // The export leaves exactly one .dra file in the ddjj folder beside the database.
    EXPECT_EQ(ddjj.entryList({QStringLiteral("*.dra")}, QDir::Files).size(), 1)
        << ddjj.absolutePath().toStdString();
    desk.waitUntil([] { return !findVisible(QStringLiteral("TFProgresoDisco")); }, 5000);
    // The progress window may close on its own within the wait. If it is still shown, it is closed
    // with BVolver so the reports window comes back.
    if (desk.isVisible(QStringLiteral("TFProgresoDisco"))) desk.click(QStringLiteral("BVolver"));
    desk.waitWindow(QStringLiteral("Generación de Informes"));
    desk.click(QStringLiteral("BitBtn2")); // "&Volver"
    desk.waitWindow(QStringLiteral("VREL - Declaraciones Mensuales"));
    desk.click(QStringLiteral("BitBtn1")); // "&Volver"

    // The backup.
    desk.menu({QStringLiteral("&Administración"), QStringLiteral("&Generar Copia de Respaldo")});
    desk.waitWindow(QStringLiteral("Copia de Respaldo"));
    desk.click(QStringLiteral("BitBtn1")); // "&Generar Respaldo"
    for (const auto& [caption, text] : answerAll(5000))
        std::printf("respaldo: [%s] %s\n", qPrintable(caption), qPrintable(text));
    const QDir backups(databaseDir() + QStringLiteral("/Respaldo"));
    // The backup writes exactly one zip whose name matches this pattern into the Respaldo folder.
    EXPECT_EQ(backups.entryList({QStringLiteral("KORVANDB-*.zip")}, QDir::Files).size(), 1);
}

} // namespace realinput
