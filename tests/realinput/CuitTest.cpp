// SPDX-License-Identifier: GPL-3.0-or-later
// A CUIT typed, then the clerk goes to another window to copy the next value and comes back to
// save: the check-digit rule still refuses a wrong number.
#include "realinput/ClerkSteps.h"

namespace realinput {

class Cuit : public ClerkAtDesk {
protected:
    // The notice of a wrong CUIT, answered.
    void expectInvalidCuitNotice() {
        ASSERT_TRUE(desk.waitUntil([] { return findVisible(QStringLiteral("MCuit_Invalido")); }))
            << "no se avisó el C.U.I.T. inválido";
        desk.keys(QStringLiteral("Return"));
        desk.waitUntil([] { return !findVisible(QStringLiteral("MCuit_Invalido")); });
    }
};

TEST_F(Cuit, WrongCheckDigitRefusedAfterTheWindowWasLeft) {
    confirmDate();
    // Every field filled, the number's check digit wrong; the clerk leaves the window with the
    // cursor still in the number and comes back to save.
    enterAgent(QStringLiteral("GÓMEZ REGISTRO"), QString(), [&] {
        desk.clickInto(QStringLiteral("DBECuitAgente"));
        desk.keys(QStringLiteral("Home"));
        desk.type(QStringLiteral("20172543590"));
        desk.switchAwayAndBack();
        desk.click(QStringLiteral("BitBtn1")); // "&Guardar"
    });
    expectInvalidCuitNotice();
    for (const QString& row : tableRows(QStringLiteral("TAgentes")))
        EXPECT_FALSE(row.contains(QStringLiteral("20172543590"))) << row.toStdString();
    // Still on the screen: the number corrected, then saved.
    expectFocus(QStringLiteral("DBECuitAgente"));
    desk.keys(QStringLiteral("ctrl+a"));
    desk.type(QStringLiteral("20172543597"));
    desk.click(QStringLiteral("BitBtn1"));
    ASSERT_TRUE(desk.waitUntil([] { return !findVisible(QStringLiteral("TFAgente")); }));
    EXPECT_EQ(rowsWith(QStringLiteral("TAgentes"), QStringLiteral("20172543597")), 1);

    // A withheld party of document type C alike.
    enterAgent(QStringLiteral("GÓMEZ REGISTRO"), QStringLiteral("20172543597"));
    desk.menu({QStringLiteral("Declaraciones &Juradas"), QStringLiteral("&Padron de Retenidos")});
    desk.waitWindow(QStringLiteral("VREL - Padrón de Retenidos"));
    desk.click(QStringLiteral("BNuevo"));
    desk.waitWindow(QStringLiteral("VREL - Contribuyentes Retenidos"));
    desk.clickInto(QStringLiteral("DBEdit1"));
    desk.type(QStringLiteral("IBÁÑEZ MARTA"));
    desk.keys(QStringLiteral("Tab"));
    desk.type(QStringLiteral("SAN LORENZO 12"));
    desk.keys(QStringLiteral("Tab"));
    desk.type(QStringLiteral("santa f"));
    desk.keys(QStringLiteral("Tab"));
    desk.type(QStringLiteral("rosa"));
    desk.keys(QStringLiteral("Tab"));
    desk.type(QStringLiteral("2000"));
    desk.click(QStringLiteral("DBRadioGroup1_C"));
    desk.clickInto(QStringLiteral("DBEdit2"));
    desk.keys(QStringLiteral("Home"));
    desk.type(QStringLiteral("27280335140"));
    desk.switchAwayAndBack();
    desk.settle();
    desk.click(QStringLiteral("BitBtn2")); // "&Aceptar"
    expectInvalidCuitNotice();
    for (const QString& row : tableRows(QStringLiteral("TRetenidos")))
        EXPECT_FALSE(row.contains(QStringLiteral("27280335140"))) << row.toStdString();
}

} // namespace realinput
