// SPDX-License-Identifier: GPL-3.0-or-later
// tramvel-admin alta on a database built with init and importar: one operation entered,
// committed and its receipt written, and every refusal leaving nothing committed.
#include "fixtures/AdminRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <map>

using fixtures::runAdmin;

namespace {

// These are shared by every test; kContract describes a full operation but carries no --parte,
// which the "no party" case relies on.
const std::map<QString, QByteArray>& kTables = fixtures::altaTables();
const QStringList kContract = fixtures::altaContract();

// Each test gets a new temporary directory holding a database built from kTables, plus the path of
// a receipts folder inside it where alta is told to write.
class Alta : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fixtures::importedDatabase(tmp_.path(), kTables);
        receipts_ = QDir(tmp_.path()).filePath("recibos");
    }

    // The database and receipts directories always come before the case's own arguments.
    fixtures::AdminRun alta(const QStringList& args) const {
        return runAdmin(QStringList{"alta", "--dir", dir_, "--comprobantes", receipts_} + args);
    }

    // The export is compared as raw text; the tests treat a count of exactly one newline as a
    // table with no data rows.
    QByteArray table(const char* name) const {
        return runAdmin({"exportar-tabla", name, "--dir", dir_}).out;
    }

    QTemporaryDir tmp_;
    QString dir_;
    QString receipts_;
};

// This needs the pdftotext tool; -layout keeps the printed lines and "-" sends the text to
// standard output. If the tool cannot run, the result is empty and the contains checks fail.
QString pdfText(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Two parties share the operation's 150 of tax, 75 each, and alta writes one PDF for the
// contributors and one for the agent.
TEST_F(Alta, CommitsTheOperationWithItsPartiesAndWritesBothReceipts) {
    const fixtures::AdminRun r =
        alta(kContract + QStringList{"--parte", "C:20123456786", "--parte", "D:12345678",
                                     "--recibo", "0000012345"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject op = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(op["Numero_comprobante"].toInteger(), 1);
    EXPECT_GT(op["Operacion_id"].toInteger(), 0);
    EXPECT_DOUBLE_EQ(op["Impuesto_sellos"].toDouble(), 150.0);
    EXPECT_DOUBLE_EQ(op["Total_impuesto_retenido"].toDouble(), 150.0);
    EXPECT_EQ(op["Numero_recibo"].toString(), "0000012345");
    EXPECT_EQ(op["Anulado"].toString(), "N");
    // Anio stays null for an operation that is entered but not yet declared.
    EXPECT_TRUE(op["Anio"].isNull());
    const QJsonArray parties = op["partes"].toArray();
    ASSERT_EQ(parties.size(), 2);
    EXPECT_EQ(parties[1].toObject()["Razon_social"].toString(), "IBAÑEZ ANA");
    for (const QJsonValue& p : parties) {
        EXPECT_DOUBLE_EQ(p.toObject()["Impuesto_x_parte"].toDouble(), 75.0);
        EXPECT_DOUBLE_EQ(p.toObject()["Total_Impuesto_x_parte"].toDouble(), 75.0);
    }

    const QJsonArray files = op["comprobantes"].toArray();
    ASSERT_EQ(files.size(), 2);
    const QString contributors = pdfText(files[0].toString());
    EXPECT_TRUE(contributors.contains("Para el/los Contribuyente/s."))
        << contributors.toStdString();
    EXPECT_TRUE(contributors.contains("0000000001"));
    EXPECT_TRUE(contributors.contains("IBAÑEZ ANA"));
    EXPECT_TRUE(pdfText(files[1].toString()).contains("Para el Agente."));
    // The contributors' file is named after the ten-digit receipt number, 0000000001 here.
    EXPECT_TRUE(QFileInfo(files[0].toString()).fileName().startsWith("Comprobante 0000000001"));

    // Nothing stays in the scratch tables, and the next receipt number follows.
    EXPECT_EQ(table("TOperaciones_temp").count('\n'), 1);
    EXPECT_EQ(table("TIntervinientes_temp").count('\n'), 1);
    // A second run on the same directory gets receipt 2, which proves the first commit was kept.
    const fixtures::AdminRun next = alta(kContract + QStringList{"--parte", "C:20123456786"});
    ASSERT_EQ(next.status, 0) << next.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(next.out).object()["Numero_comprobante"].toInteger(), 2);
}

// --patente is split at the colon: the letters go to Col01 and the digits to Col02.
TEST_F(Alta, VehicleOperationTakesItsPlate) {
    const fixtures::AdminRun r = alta({"--hoy",
                                       "15/06/2026",
                                       "--fecha",
                                       "10/06/2026",
                                       "--actividad",
                                       "0000001",
                                       "--tipo",
                                       "01",
                                       "--anio-fabricacion",
                                       "2022",
                                       "--marca-modelo",
                                       "FIA-PAL",
                                       "--importe",
                                       "100000",
                                       "--porcentaje",
                                       "100",
                                       "--patente",
                                       "ABC:123",
                                       "--parte",
                                       "C:20123456786"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject op = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(op["Col01"].toString(), "ABC");
    EXPECT_EQ(op["Col02"].toString(), "123");
    EXPECT_DOUBLE_EQ(op["Impuesto_sellos"].toDouble(), 1500.0);
    EXPECT_DOUBLE_EQ(op["Impuesto_x_avaluo"].toDouble(), 150000.0);
}

// Every refusal must exit with status 1, leave standard output empty, name its reason on standard
// error, leave TOperaciones byte for byte as it was and every other table header-only, and write
// no receipt file.
TEST_F(Alta, RefusalsCommitNothing) {
    struct Case {
        const char* name;
        QStringList args;
        const char* message;
    };
    // This is a complete operation except that --tipo is missing.
    const QStringList noType = {"--hoy",        "15/06/2026", "--fecha",   "10/06/2026",
                                "--actividad",  "0000050",    "--importe", "10000",
                                "--porcentaje", "100",        "--parte",   "C:20123456786"};
    // The contract with one option set to `value`, and its party.
    const auto with = [](const char* option, const char* value) {
        QStringList args = kContract;
        const qsizetype at = args.indexOf(QString::fromUtf8(option));
        // If the option is already present, the argument after it is overwritten; otherwise the
        // option and its value are appended. Either way a single party is added.
        if (at >= 0)
            args[at + 1] = QString::fromUtf8(value);
        else
            args << QString::fromUtf8(option) << QString::fromUtf8(value);
        return args + QStringList{"--parte", "C:20123456786"};
    };
    const Case cases[] = {
        {"unknown party", kContract + QStringList{"--parte", "C:20999999999"},
         "no está en el Padrón de Retenidos"},
        {"duplicate party",
         kContract + QStringList{"--parte", "C:20123456786", "--parte", "C:20123456786"},
         "No es Posible Incorporar Nuevamente a este Integrante como Parte"},
        {"no party", kContract, "Datos de la Operación están Incompletos, Revise."},
        {"missing vehicle type", noType, "Debe completar la Totalidad de la Infomación"},
        {"date after today",
         QStringList{"--hoy", "15/06/2026", "--fecha", "16/06/2026", "--actividad", "0000050",
                     "--importe", "1", "--porcentaje", "1", "--parte", "C:20123456786"},
         "La Fecha Ingresada no puede ser mayor a la Fecha de Hoy, Revise."},
        {"receipt number of nine digits", kContract + QStringList{"--recibo", "123456789"},
         "Debe Tener al menos 10 dígitos"},
        {"an amount the field cannot show", with("--importe", "1e20"),
         "El valor 1e20 no cabe en el campo Base_imponible"},
        {"the largest double as amount", with("--importe", "1e308"), "Base_imponible"},
        {"a negative amount", with("--importe", "-1"), "El valor -1 no cabe en el campo"},
        {"a negative minimum", with("--minimo", "-1"), "no cabe en el campo Minimo"},
        {"a negative weight", with("--peso", "-1"), "no cabe en el campo Peso"},
        {"a percentage beyond its field", with("--porcentaje", "1000"),
         "no cabe en el campo Porcentaje_transferencia"},
        {"plate letters where digits go",
         kContract + QStringList{"--patente", "ABC:XYZ", "--parte", "C:20123456786"},
         "Sólo debe Ingresar Números para este dato."},
    };
    // This snapshot is taken once before any case runs; since no case may commit, each one is
    // compared with this same text.
    const QByteArray before = table("TOperaciones");
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case name to any failure inside this loop.
        SCOPED_TRACE(c.name);
        const fixtures::AdminRun r = alta(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(table("TOperaciones"), before);
        EXPECT_EQ(table("TIntervinientes").count('\n'), 1);
        EXPECT_EQ(table("TOperaciones_temp").count('\n'), 1);
        EXPECT_EQ(table("TIntervinientes_temp").count('\n'), 1);
    }
    // The check passes if the receipts directory was never created or is empty.
    EXPECT_FALSE(QDir(receipts_).exists() && !QDir(receipts_).isEmpty());
}

} // namespace
