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
    desk.menu({QStringLiteral("&Datos del Agente")});
    desk.waitWindow(QStringLiteral("VREL - Agente de Recaudación e Información"));
    desk.clickInto(QStringLiteral("DBERazonAgente"));
    desk.type(QStringLiteral("GÓMEZ REGISTRO"));
    desk.clickInto(QStringLiteral("DBECuitAgente"));
    desk.keys(QStringLiteral("Home"));
    desk.type(QStringLiteral("20172543590"));
    desk.switchAwayAndBack();
    desk.click(QStringLiteral("BitBtn1")); // "&Guardar"
    expectInvalidCuitNotice();
    for (const QString& row : tableRows(QStringLiteral("TAgentes")))
        EXPECT_FALSE(row.contains(QStringLiteral("20172543590"))) << row.toStdString();
    desk.click(QStringLiteral("BitBtn2")); // "&Cancelar"
    desk.waitUntil([] { return !findVisible(QStringLiteral("TFAgente")); });

    // A withheld party of document type C alike.
    enterAgent(QStringLiteral("GÓMEZ REGISTRO"), QStringLiteral("20172543597"));
    desk.menu({QStringLiteral("Declaraciones &Juradas"), QStringLiteral("&Padron de Retenidos")});
    desk.waitWindow(QStringLiteral("VREL - Padrón de Retenidos"));
    desk.click(QStringLiteral("BNuevo"));
    desk.waitWindow(QStringLiteral("VREL - Contribuyentes Retenidos"));
    desk.clickInto(QStringLiteral("DBEdit1"));
    desk.type(QStringLiteral("IBÁÑEZ MARTA"));
    desk.click(QStringLiteral("DBRadioGroup1_C"));
    desk.clickInto(QStringLiteral("DBEdit2"));
    desk.keys(QStringLiteral("Home"));
    desk.type(QStringLiteral("27280335140"));
    desk.switchAwayAndBack();
    desk.click(QStringLiteral("BitBtn2")); // "&Aceptar"
    expectInvalidCuitNotice();
    for (const QString& row : tableRows(QStringLiteral("TRetenidos")))
        EXPECT_FALSE(row.contains(QStringLiteral("27280335140"))) << row.toStdString();
}

} // namespace realinput
