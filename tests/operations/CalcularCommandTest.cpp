// SPDX-License-Identifier: GPL-3.0-or-later
// tramvel-admin calcular on a database built with init and importar: the worked examples of
// the computation to the cent, the messages shown, refusals, and the files left untouched.
#include "fixtures/AdminRun.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <map>

using fixtures::runAdmin;

namespace {

// Rows imported into each test's database, one CSV text per table with its column names on the
// first line. The worked examples below rest on them: activity 0000001 at 1.5 with a minimum of
// 50, 0000002 at 1 with a valuation and divisible, 0000003 at 2, and one FIA-PAL valuation of
// 150000 for vehicles made in 2022.
const std::map<QString, QByteArray> kTables = {
    {"TActividades", "Codigo_actividad,Descripcion,Alicuota,Minimo,Divisible,Carga_manual,"
                     "Periodo_desde,Periodo_hasta,Tipo\n"
                     "0000001,Ejemplo,1.5,50,N,N,200001,,O\n"
                     "0000002,Avaluo,1,0,S,N,200001,,A\n"
                     "0000003,Mora,2,0,N,N,200001,,O\n"},
    {"TMarcas_Modelos", "COD_MARCA_MOD,DESCRIPCION\nFIA-PAL,FIAT PALIO\n"},
    {"TAvaluos_automotores", "MARCA_MODELO,ANIO_FABRICACION,VALOR,ANIO_AVALUO\n"
                             "FIA-PAL,2022,150000,2026\n"},
    {"TCotizaciones_monedas", "moneda,fecha_desde,COTIZACION\n$,01/01/1992,1\n"},
    // 2025: one rate of 0.1 % a day; 2026: 0.2 % from 19 June.
    {"TValores_indices_act", "fecha_desde,valor\n01/01/2025,0.1\n19/06/2026,0.2\n"}};

class Calcular : public ::testing::Test {
protected:
    // Each test builds its own database from kTables in a fresh temporary directory, so no run
    // sees data left by another.
    void SetUp() override { dir_ = fixtures::importedDatabase(tmp_.path(), kTables); }

    // Runs the command against this test's database. The caller supplies every other option, --hoy
    // included, so results never depend on the real date.
    fixtures::AdminRun calcular(const QStringList& args) const {
        return runAdmin(QStringList{"calcular", "--dir", dir_} + args);
    }

    // Fingerprint of the directory: the name and bytes of every plain file, in name order, go into
    // one SHA-256. Any file added, removed, renamed or rewritten changes the result, so comparing
    // it before and after shows calcular wrote nothing.
    QByteArray digest() const {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QFileInfo& f : QDir(dir_).entryInfoList(QDir::Files, QDir::Name)) {
            QFile file(f.filePath());
            file.open(QIODevice::ReadOnly);
            hash.addData(f.fileName().toUtf8());
            hash.addData(file.readAll());
        }
        return hash.result();
    }

    // The temporary directory is removed with the fixture; dir_ is the database directory
    // importedDatabase returned inside it.
    QTemporaryDir tmp_;
    QString dir_;
};

} // namespace

// Each case checks only the fields it lists. In the late cases the due date is ten days before
// --hoy: at 0.1 % a day, ten days on the 200 of tax give 2 of interest, and 200 + 2 + 30 of
// surcharge make 232. In 2026 part of those days fall after the 0.2 % rate starts on 19 June,
// raising the interest to 3.2.
TEST_F(Calcular, WorkedExamplesComeOutToTheCent) {
    struct Case {
        const char* name;
        QStringList args;
        std::map<QString, double> expected;
    };
    // Fixing today at 15/06/2026 keeps the operations dated that day on time, and none is refused
    // as a future date.
    const QStringList today{"--hoy", "15/06/2026"};
    // Worked numbers: 1.5 % of 10000 is 150, above the minimum of 50, so there is no complement;
    // 1.5 % of 1000 is 15, so the minimum 50 applies with a complement of 35. For activity
    // 0000002, 1 % of the 150000 valuation is 1500, beating the 1000 from the declared 100000 by
    // 500. At 50 % the valuation share is 75000, below the declared amount, so 1000 stands with no
    // complement.
    const Case cases[] = {
        {"rate above the minimum",
         QStringList{"--fecha", "15/06/2026", "--actividad", "0000001", "--importe", "10000",
                     "--porcentaje", "100"} +
             today,
         {{"Impuesto_sellosCalc", 150}, {"Comple_min_Calc", 0}, {"Total_retenido", 150}}},
        {"minimum with its complement",
         QStringList{"--fecha", "15/06/2026", "--actividad", "0000001", "--importe", "1000",
                     "--porcentaje", "100"} +
             today,
         {{"Minimo_calc", 50}, {"Comple_min_Calc", 35}, {"Impuesto_sellosCalc", 50}}},
        {"valuation share above the declared amount",
         QStringList{"--fecha", "15/06/2026", "--actividad", "0000002", "--tipo", "01",
                     "--anio-fabricacion", "2022", "--marca-modelo", "FIA-PAL", "--importe",
                     "100000", "--porcentaje", "100"} +
             today,
         {{"Minimo_calc", 1500},
          {"Comple_min_Calc", 500},
          {"Impuesto_sellosCalc", 1500},
          {"Impu_x_Avaluo_Calc", 150000}}},
        {"valuation share below the declared amount, shared by two parties of a divisible act",
         QStringList{"--fecha", "15/06/2026", "--actividad", "0000002", "--tipo", "01",
                     "--anio-fabricacion", "2022", "--marca-modelo", "FIA-PAL", "--importe",
                     "100000", "--porcentaje", "50", "--partes", "2"} +
             today,
         {{"Minimo_calc", 1000}, {"Comple_min_Calc", 0}, {"Impuesto_x_parteCalc", 333.33}}},
        {"ten days late at one rate",
         {"--fecha", "31/05/2025", "--actividad", "0000003", "--importe", "10000", "--porcentaje",
          "100", "--hoy", "25/06/2025"},
         {{"Impuesto_sellosCalc", 200},
          {"Interes_calc", 2},
          {"Rec_x_mora_calc", 30},
          {"Total_retenido", 232}}},
        {"ten days late at two rates",
         {"--fecha", "31/05/2026", "--actividad", "0000003", "--importe", "10000", "--porcentaje",
          "100", "--hoy", "25/06/2026"},
         {{"Interes_calc", 3.2}, {"Rec_x_mora_calc", 30}, {"Total_retenido", 233.2}}},
    };
    const QByteArray before = digest();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ASSERT stops this case on a failed run and shows its error output before any JSON is
        // read.
        const fixtures::AdminRun r = calcular(c.args);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QJsonObject json = QJsonDocument::fromJson(r.out).object();
        // A missing key reads as -1, never a valid amount, so it fails instead of passing as 0.
        for (const auto& [key, value] : c.expected)
            EXPECT_DOUBLE_EQ(json.value(key).toDouble(-1), value) << key.toStdString();
        EXPECT_TRUE(json.value("error").isNull());
        // The receipt number stays 1 from case to case, in line with nothing being stored between
        // runs.
        EXPECT_EQ(json.value("Numero_comprobante").toInt(), 1);
    }
    // After all six runs the files must still be byte for byte as imported.
    EXPECT_EQ(digest(), before);
}

TEST_F(Calcular, ReportsTheMessagesShownAndTheDates) {
    // Year 2023 has no valuation for FIA-PAL, so the run still succeeds and reports one warning.
    // Fecha_caducidad comes out fifteen days after the 10/03/2026 date, and Fecha_actualizacion is
    // the --hoy date.
    const fixtures::AdminRun r =
        calcular({"--fecha", "10/03/2026", "--actividad", "0000002", "--tipo", "01",
                  "--anio-fabricacion", "2023", "--marca-modelo", "FIA-PAL", "--importe", "1000",
                  "--porcentaje", "100", "--hoy", "15/06/2026"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(json.value("Fecha_caducidad").toString(), "25/03/2026");
    EXPECT_EQ(json.value("Fecha_actualizacion").toString(), "15/06/2026");
    // Marca and Modelo are the two halves of the code FIA-PAL on either side of its hyphen.
    EXPECT_EQ(json.value("Marca_calc").toString(), "FIA");
    EXPECT_EQ(json.value("Modelo_calc").toString(), "PAL");
    const QJsonArray messages = json.value("mensajes").toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toObject().value("titulo").toString(), "Atención");
    EXPECT_EQ(messages[0].toObject().value("texto").toString(),
              "No se posee Avaluo para esa Marca, Modelo y Año de Fabricación.");
}

TEST_F(Calcular, ARefusedValueEndsWithItsMessage) {
    struct Case {
        QStringList args;
        const char* message;
    };
    // Each case is appended to the same base arguments. The case with a second --fecha, one day
    // after --hoy, expects the date refusal, so the later value is the one read. The 1,5 case only
    // expects the refused text itself in the message.
    const Case cases[] = {
        {{"--porcentaje", "100.01"}, "La Información solicitada es un porcentaje"},
        {{"--porcentaje", "50", "--fecha", "16/06/2026"},
         "La Fecha Ingresada no puede ser mayor a la Fecha de Hoy, Revise."},
        {{"--porcentaje", "1,5"}, "1,5"},
        {{"--porcentaje", "50", "--actividad", "0000009"},
         "La actividad 0000009 no está vigente al 15/06/2026."},
        {{"--porcentaje", "50", "--tipo", "99"}, "El tipo de automotor 99 no existe."},
        {{"--porcentaje", "50", "--tipo", "01", "--anio-fabricacion", "2022", "--marca-modelo",
          "FIA-UNO"},
         "La marca/modelo FIA-UNO no existe."},
    };
    const QByteArray before = digest();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        QStringList args{"--fecha",   "15/06/2026", "--actividad", "0000001",
                         "--importe", "10",         "--hoy",       "15/06/2026"};
        args += c.args;
        const fixtures::AdminRun r = calcular(args);
        // A refusal exits with status 1, writes its message to stderr and nothing to stdout.
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_EQ(digest(), before);
}
