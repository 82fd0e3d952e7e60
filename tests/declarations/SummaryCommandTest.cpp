// SPDX-License-Identifier: GPL-3.0-or-later
// tramvel-admin resumen: what it refuses before it reads the year.
#include "fixtures/AdminRun.h"
#include "fixtures/DeclarationData.h"
#include "fixtures/YearData.h"

#include "declarations/ExportMarks.h"
#include "store/Database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using fixtures::runAdmin;

// Each case adds options to "resumen --dir <db>". It expects status 1, its Spanish message
// somewhere on standard error, and nothing on standard output. The last case gets past option
// checking: 2017 is a valid four-digit year, yet the loaded year rows hold no operations of the
// agent for it.
TEST(ResumenCommand, RefusesAWrongLineAndAYearWithoutOperations) {
    fixtures::TestDatabase db;
    fixtures::loadDeclarationRows(db, fixtures::yearRows());
    const QStringList base{"resumen", "--dir", db.dir()};
    const struct {
        QStringList args;
        const char* said;
        int status;
    } cases[] = {
        {{}, "falta la opción --anio", 1},
        {{"--anio", "dos mil"}, "--anio debe ser un número entero", 1},
        {{"--anio", "19"}, "--anio debe ser un año de cuatro cifras", 1},
        {{"--anio", "2019", "--csv", "--pdf", "x.pdf"}, "--csv y --pdf no van juntas", 1},
        {{"--anio", "2017"}, "el año 2017 no tiene operaciones del agente.", 1},
    };
    for (const auto& c : cases) {
        const fixtures::AdminRun r = runAdmin(base + c.args);
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(r.status, c.status);
        // The expected texts carry accented letters written as UTF-8 literals, so they are decoded
        // with fromUtf8 before searching the error output.
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.said))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

// Runs the external pdftotext with -layout, writing the text to standard output ("-"), and waits
// at most 30 seconds. If the tool is absent or fails, the result is empty and the later ASSERT_GE
// on "Enero" stops the test.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The export run's mark reaches every output of the command: the JSON, the spreadsheet and the
// printed page say the day of January's file and "No" for February's, which was never written.
TEST(ResumenCommand, EveryOutputTellsWhichMonthsWereExported) {
    fixtures::TestDatabase db;
    fixtures::loadDeclarationRows(db, fixtures::yearRows());
    {
        // The handle lives only in this block, so it is gone before runAdmin opens the same
        // folder. The 2018 mark exists only so the PDF check can prove another year's day is not
        // shown.
        const auto d = db.open();
        declarations::recordExport(*d, 1, 2019, 1, QDate(2019, 2, 10));
        declarations::recordExport(*d, 1, 2018, 12, QDate(2019, 1, 5)); // another year
    }
    const QStringList base{"resumen", "--dir", db.dir(), "--anio", "2019"};

    const fixtures::AdminRun json = runAdmin(base);
    ASSERT_EQ(json.status, 0) << json.err.toStdString();
    // The JSON has a "meses" array of twelve objects, with index 0 for January. "exportada" holds
    // the day as dd/MM/yyyy, or null for a month never exported.
    const QJsonArray months = QJsonDocument::fromJson(json.out).object()["meses"].toArray();
    ASSERT_EQ(months.size(), 12) << json.out.toStdString();
    EXPECT_EQ(months[0].toObject()["exportada"].toString(), "10/02/2019");
    for (int m = 1; m < 12; ++m)
        EXPECT_TRUE(months[m].toObject()["exportada"].isNull()) << "mes " << m + 1;

    const fixtures::AdminRun csv = runAdmin(base + QStringList{"--csv"});
    ASSERT_EQ(csv.status, 0) << csv.err.toStdString();
    const QList<QByteArray> lines = csv.out.split('\n');
    ASSERT_GT(lines.size(), 3);
    EXPECT_TRUE(lines[1].trimmed().endsWith(";10/02/2019")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].trimmed().endsWith(";No")) << lines[2].toStdString();

    QTemporaryDir out;
    const QString pdf = out.filePath("resumen.pdf");
    const fixtures::AdminRun page = runAdmin(base + QStringList{"--pdf", pdf});
    ASSERT_EQ(page.status, 0) << page.err.toStdString();
    const QString text = pdfText(pdf);
    // The text between "Enero" and "Febrero" is January's row, so the date must fall inside that
    // slice. The 2018 mark's day, 05/01/2019, must appear nowhere on the page.
    const qsizetype january = text.indexOf(QStringLiteral("Enero"));
    const qsizetype february = text.indexOf(QStringLiteral("Febrero"));
    ASSERT_GE(january, 0) << text.toStdString();
    ASSERT_GT(february, january);
    EXPECT_TRUE(text.mid(january, february - january).contains("10/02/2019")) << text.toStdString();
    EXPECT_FALSE(text.contains("05/01/2019")) << "la marca de otro año";
}

} // namespace
