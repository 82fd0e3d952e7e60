// SPDX-License-Identifier: GPL-3.0-or-later
// The sworn declaration form and the two operation listings: what they print, read back from
// their PDFs, and tramvel-admin writing them.
#include "ReportTestSupport.h"

#include "fixtures/AdminRun.h"
#include "fixtures/DeclarationData.h"
#include "reports/TQRDeclaracionJurada.h"
#include "reports/TQRDetSoloOperaciones.h"
#include "reports/TQRDetSoloOperacionesNULL.h"
#include "reports/amounts/AmountTexts.h"
#include "store/Formats.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using fixtures::runAdmin;
using reporttest::collapsed;
using reporttest::missingInOrder;
using reporttest::pdfFileText;
using reporttest::pdfPages;
using reporttest::pdfText;

namespace {

// The parts missing from the text, in gtest's terms.
std::string missing(const QString& text, const QStringList& parts) {
    // The result is converted to std::string so that gtest prints the missing parts when the
    // comparison fails.
    return missingInOrder(text, parts).toStdString();
}

// Two activities of kind A, with the codes 0000001 and 0000005 that the listings print on their
// operation lines.
const QByteArray kActs = "Codigo_actividad,Descripcion,Alicuota,Minimo,Divisible,Periodo_desde,"
                         "Periodo_hasta,Tipo\n"
                         "0000001,TRANSFERENCIA,1,50,N,200001,,A\n"
                         "0000005,PRENDA,2,0,N,200001,,A\n";

// Takes the rows by value and appends the activity table to the copy.
fixtures::DeclarationModule::Rows withActs(fixtures::DeclarationModule::Rows rows) {
    rows.emplace_back("TActividades", kActs);
    return rows;
}

// The worked example with its declaration row replaced.
fixtures::DeclarationModule::Rows withDeclaration(const QByteArray& totals) {
    // This assumes the first entry of the worked example is the declaration table, since its whole
    // CSV is overwritten.
    auto rows = withActs(fixtures::workedExampleRows());
    // Agent 1, year 2007, anticipo 12, not rectifying, with 12345.67 subject to withholding. The
    // caller's five values fill the remaining columns.
    rows[0].second = "Agente_id,Anio,Anticipo,Rectificativa,Total_sujeto_retencion,Total_retenido,"
                     "Total_intereses,Total_recargo_x_mora,Total_Impuesto_sellos,Monto_a_cuenta\n"
                     "1,2007,12,0,12345.67," +
                     totals + "\n";
    return rows;
}

// Uses the same mask the reports print amounts with, so expectations match the printed text
// character for character.
QString money(double v) {
    return store::formats::formatFloat(QStringLiteral("$ #,##0.00"), v);
}

// Appends a --pdf path inside a temporary folder and reads the text back before that folder is
// removed on return. The page count is returned through the reference. EXPECT is used instead of
// ASSERT because the function returns a value.
QString pdfOf(const QStringList& args, int& pages) {
    QTemporaryDir out;
    const QString pdf = QDir(out.path()).filePath("informe.pdf");
    const fixtures::AdminRun r = runAdmin(args + QStringList{"--pdf", pdf});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const QString text = pdfFileText(pdf);
    pages = static_cast<int>(pdfPages(text).size());
    return text;
}

} // namespace

TEST(DeclarationForm, AmountToPayFollowsTheAmountOnAccount) {
    struct Case {
        const char* name;
        QByteArray totals; // Total_retenido, intereses, recargo, sellos, Monto_a_cuenta
        double toPay;
        bool nothingWithheld;
    } cases[] = {
        {"empty amount on account", "123.46,1.5,2.25,119.71,", 123.46, false},
        {"paid more than withheld", "123.46,1.5,2.25,119.71,200", -76.54, false},
        {"nothing withheld", "0,0,0,0,", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::DeclarationModule m(withDeclaration(c.totals));
        reports::TQRDeclaracionJurada report(*m.dm);
        // The number passed to prepare is printed on the form and is looked for below.
        report.prepare("1234567890");
        // The copy caption is set to kCopiaVrel, whose text is the first part expected.
        report.QRLPara->setCaption(QString::fromUtf8(reports::kCopiaVrel));
        const reports::Document doc = report.layout(QDate(2008, 1, 15));
        EXPECT_EQ(doc.orientation, QPageLayout::Portrait);
        ASSERT_EQ(doc.pages.size(), 1u);
        const QString text = collapsed(pdfText(doc));
        // The amount in words may wrap over lines, so it is compared collapsed.
        const QString words = reports::Monto_en_Letras(c.toPay);
        EXPECT_EQ(missing(text, {"Para la V.R.E.L.", "Sello Recepción V.R.E.L.",
                                 "Declaración Jurada", "1234567890", "Importe a Pagar",
                                 "$ " + reports::Importe_a_Texto(c.toPay)}),
                  "");
        EXPECT_TRUE(text.contains(collapsed(words))) << text.toStdString();
        // The no-withholdings sentence must appear exactly when the case withholds nothing.
        EXPECT_EQ(text.contains("No se han practicado Retenciones en este período."),
                  c.nothingWithheld);
    }
    // The texts the Part fixes for the two special cases.
    EXPECT_TRUE(reports::Monto_en_Letras(-76.54).startsWith("Menos"));
    EXPECT_EQ(reports::Importe_a_Texto(-76.54), "-76.54");
    EXPECT_EQ(reports::Monto_en_Letras(0), "Cero con 0/100.");
}

// Writes the declaration for 12/2007 through the admin command. It checks that the agent's copy
// carries the agent, the period and the sums of the operations that count.
TEST(DeclarationForm, AdminWritesTheAgentsCopyWithTheSumsOfTheDeclaredOperations) {
    fixtures::TestDatabase db;
    fixtures::loadDeclarationRows(db, withActs(fixtures::workedExampleRows()));
    int pages = 0;
    const QString text = collapsed(pdfOf(
        {"informe", "declaracion", "--dir", db.dir(), "--anio", "2007", "--mes", "12"}, pages));
    EXPECT_EQ(pages, 1);
    // Operation 125 is annulled and 100 belongs to November: neither enters the sums.
    EXPECT_EQ(missing(text, {"Para el Agente de Retención",
                             "Declaración Jurada",
                             "REGISTRO SECCIONAL N° 1",
                             "20000000001",
                             "Localidad : SAN JUAN",
                             "Año : 2007",
                             "Anticipo : 12",
                             "Fecha : ",
                             "Monto Sujeto",
                             "Monto Retenido",
                             money(12345.67),
                             money(119.71),
                             money(1.5),
                             money(2.25),
                             money(123.46),
                             "Importe a Pagar",
                             "$ 123.46",
                             "Son Pesos :",
                             "El que suscribe",
                             "Firma :"}),
              "");
    // This copy is for the agent, so the caption of the other copy must not appear.
    EXPECT_FALSE(text.contains("Para la V.R.E.L."));

    // No declaration exists for 10/2007, so the command must fail with status 1 and end its error
    // output with this message.
    const fixtures::AdminRun none =
        runAdmin({"informe", "declaracion", "--dir", db.dir(), "--anio", "2007", "--mes", "10",
                  "--pdf", QDir(db.dir()).filePath("x.pdf")});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(none.err.endsWith("tramvel-admin: no existe la declaración del período 10/2007.\n"))
        << none.err.toStdString();
}

// Lists the operations of the 12/2007 declaration. The annulled operation 125 is shown with "S"
// and counted in the summed columns. The total row takes the declaration's stored figure.
TEST(DeclaredOperationsListing, MarksAndSumsAnnulledRowsAndShowsTheStoredTotal) {
    fixtures::TestDatabase db;
    fixtures::loadDeclarationRows(db, withActs(fixtures::workedExampleRows()));
    int pages = 0;
    const QString text = collapsed(pdfOf(
        {"informe", "operaciones", "--dir", db.dir(), "--anio", "2007", "--mes", "12"}, pages));
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(
        missingInOrder(
            text, {"Copia No Válida para Presentación ante la V.R.E.L.", "Página N°: 1",
                   "Declaración Jurada", "Resumen de Operaciones", "Año : 2007", "Anticipo : 12",
                   "Detalles de las operaciones", "Actividad Patente", "Anul.", "Total Retenido",
                   "0000001 ABC-123 01/12/2007 N 0000000123 0000004567 03/12/2007",
                   "0000005 XYZ-987 05/12/2007 N 0000000124",
                   "0000001 DEF-456 06/12/2007 S 0000000125", "Totales :",
                   // sellos, intereses and surcharge summed with the annulled row; the
                   // total is the declaration's, not 197.46
                   money(194.71) + " " + money(1.5) + " " + money(2.25) + " " + money(123.46)}),
        "");
    // Only the declaration's period is listed.
    EXPECT_FALSE(text.contains("GHI-789")); // November's operation
}

TEST(PendingOperationsListing, SumsEveryAmountAndPrintsHeadersWhenEmpty) {
    fixtures::TestDatabase db;
    fixtures::loadDeclarationRows(db, withActs(fixtures::workedExampleRows()));
    int pages = 0;
    QString text =
        collapsed(pdfOf({"informe", "operaciones", "--dir", db.dir(), "--pendientes"}, pages));
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(
        missingInOrder(text, {"Resumen de Operaciones No Declaradas", "Detalles de las operaciones",
                              "0000001 JKL-111 03/01/2008 0000000126", "Totales :",
                              money(50) + " " + money(0) + " " + money(0) + " " + money(50)}),
        "");
    // The pending listing has no annulled column.
    EXPECT_FALSE(text.contains("Anul."));
    EXPECT_FALSE(text.contains("Declaración Jurada"));

    text = collapsed(
        pdfOf({"informe", "operaciones", "--dir", db.dir(), "--pendientes", "--anuladas"}, pages));
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(missing(text, {"Resumen de Operaciones No Declaradas",
                             "Razón Social:", "Actividad Patente", "Total Retenido", "Totales :"}),
              "");
    // The row shown without --anuladas is not in this listing.
    EXPECT_FALSE(text.contains("JKL-111"));
}

// A large declaration must lay out in landscape over more than three pages. Each page repeats its
// number and the column headings, and each row appears once.
TEST(DeclaredOperationsListing, BreaksLandscapePagesRepeatingTheHeaders) {
    fixtures::DeclarationModule m(withActs(fixtures::largeDeclarationRows()));
    // Opens the declared-operation set the report reads, before the report is laid out.
    reports::openDeclaredOperations(*m.dm);
    reports::TQRDetSoloOperaciones report(*m.dm);
    const reports::Document doc = report.layout(QDate(2008, 1, 15));
    EXPECT_EQ(doc.orientation, QPageLayout::Landscape);
    ASSERT_GT(doc.pages.size(), 3u);
    const QStringList pages = pdfPages(pdfText(doc));
    int rows = 0;
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        const QString page = collapsed(pages[i]);
        EXPECT_EQ(missing(page, {"Página N°: " + QString::number(i + 1),
                                 "Detalles de las operaciones", "Actividad Patente"}),
                  "");
        // Rows are counted page by page, so a total of 480 shows that no row was lost or printed
        // twice across the breaks.
        rows += static_cast<int>(page.count("ABC-123"));
    }
    EXPECT_EQ(rows, 480);
    // The totals row must reach the last page.
    EXPECT_TRUE(collapsed(pages.last()).contains("Totales :"));
}
