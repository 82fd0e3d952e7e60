// SPDX-License-Identifier: GPL-3.0-or-later
// The annulment screen shows only the parts that apply to the operation.
#include "RegisterScreensFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using fixtures::control;

TEST(TFAnularComprobante, ShowsThePartsOfTheOperationByItsTypeAndYear) {
    // Today is 2026: a year before 2006 is not liquidated, from 2016 on a car goes by its
    // valuation, older cars and every motorcycle or truck by weight.
    struct Case {
        const char* tipo;
        const char* anio;
        const char* act;
        bool vehicle, plate, brandModel, weight;
        const char *weightLabel, *col01;
    };
    const Case cases[] = {
        {"01", "2020", "0000001", true, true, true, false, "Peso:", "Let. Patente :"},
        {"01", "2010", "0000001", true, true, false, true, "Peso:", "Let. Patente :"},
        {"30", "2020", "0000001", true, true, false, true, "Cilindrada:", "Nro. Patente :"},
        {"41", "2000", "0000001", true, true, false, false, "Peso:", "Let. Patente :"},
        {"", "", "0000050", false, false, false, false, "Peso:", "Let. Patente :"}};
    for (const Case& c : cases) {
        registertest::RegisterScreens s;
        s.db.load(QStringLiteral("TOperaciones"),
                  QByteArray("Operacion_id,Agente_id,Numero_comprobante,Anulado,Tipo_automotor,"
                             "Anio_fabricacion,Codigo_actividad\n1,1,1,N,") +
                      c.tipo + "," + c.anio + "," + c.act + "\n");
        s.dm->TOperaciones->refresh();
        fixtures::execScreen(*s.anular, [&](QWidget& d) {
            const QString what = QStringLiteral("%1 %2 %3").arg(c.tipo, c.anio, c.act);
            EXPECT_EQ(control<QWidget>(d, "GBporImpuesto").isVisible(), c.vehicle)
                << what.toStdString();
            EXPECT_EQ(control<QWidget>(d, "GBpatente").isVisible(), c.plate) << what.toStdString();
            EXPECT_EQ(control<QWidget>(d, "GBMarcaModelo").isVisible(), c.vehicle && c.brandModel)
                << what.toStdString();
            EXPECT_EQ(control<QWidget>(d, "DBEPeso").isVisible(), c.vehicle && c.weight)
                << what.toStdString();
            EXPECT_EQ(control<QLabel>(d, "LPeso").text(), QLatin1String(c.weightLabel))
                << what.toStdString();
            EXPECT_EQ(control<QLabel>(d, "Lcol01").text(), QLatin1String(c.col01))
                << what.toStdString();
            fixtures::click(d, "BitBtn1");
        });
        EXPECT_EQ(s.dm->TOperaciones->field(QStringLiteral("Anulado")).asText(), "N");
    }
}

// An act's rate changes from one period to the next: the screen shows the rate the operation
// was taxed at, not the rate of the act's first period.
TEST(TFAnularComprobante, ShowsTheRateStoredWithTheOperation) {
    registertest::RegisterScreens s;
    s.db.load(QStringLiteral("TActividades"),
              "Codigo_actividad,Descripcion,Alicuota,Minimo,Divisible,Carga_manual,Periodo_desde,"
              "Periodo_hasta,Tipo\n"
              "0000001,Transferencia,3,50,N,N,200001,202512,A\n"
              "0000001,Transferencia,2,50,N,N,202601,,A\n");
    s.db.load(QStringLiteral("TOperaciones"),
              "Operacion_id,Agente_id,Numero_comprobante,Anulado,Fecha_operacion,"
              "Codigo_actividad,Base_imponible,Alicuota\n"
              "1,1,1,N,10/06/2026,0000001,10000,2\n");
    s.dm->TActividades->refresh();
    s.dm->TOperaciones->refresh();
    fixtures::execScreen(*s.anular, [&](QWidget& d) {
        EXPECT_EQ(control<QLineEdit>(d, "DBText8").text(), QStringLiteral("2.00"));
        fixtures::click(d, "BitBtn1");
    });
}
