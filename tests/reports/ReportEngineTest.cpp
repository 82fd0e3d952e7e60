// SPDX-License-Identifier: GPL-3.0-or-later
// The banded report engine: band order, pages, handlers, aggregates, masks, stretching, and
// the page printed for an empty data set, read back from the PDF where it matters.
#include "ReportTestSupport.h"

#include "fixtures/TestDatabase.h"
#include "reports/engine/Builder.h"
#include "reports/engine/Paint.h"
#include "reports/engine/Report.h"
#include "store/Catalog.h"
#include "store/EngineError.h"
#include "store/Formats.h"
#include "store/Query.h"
#include "store/Table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace reports;
using reporttest::collapsed;
using reporttest::missingInOrder;
using reporttest::OpenTable;
using reporttest::pageTexts;
using reporttest::pdfPages;
using reporttest::pdfText;

namespace {

// Currency mask for the listings; the expected texts in these tests show it grouping thousands
// with blanks, as in "-$ 1 234.50".
const QString kMoney = QStringLiteral("$ #,##0.00");

// Zero-pads to three digits: code(5) is "C005", code(60) is "C060".
QString code(int i) {
    return QStringLiteral("C%1").arg(i, 3, 10, QChar(u'0'));
}

// False for multiples of three, so 20 of the 60 acts in the first test are not divisible.
bool divisible(int i) {
    return i % 3 != 0;
}

// minimo(2) is 2000.25, so each sum also carries a quarter per row: four rows add 1.00, as in $ 10
// 001.00 below.
double minimo(int i) {
    return i * 1000 + 0.25;
}

// Acts C001..Cn with Minimo i*1000+0.25; every third one is not divisible.
QByteArray acts(int n) {
    // Every act gets period 200001 and type A, and Divisible is "S" or "N" as divisible() decides.
    QByteArray csv = "Codigo_actividad,Descripcion,Minimo,Divisible,Periodo_desde,Tipo\n";
    for (int i = 1; i <= n; ++i)
        csv += QStringLiteral("%1,Acto %2,%3,%4,200001,A\n")
                   .arg(code(i))
                   .arg(i)
                   .arg(store::formats::floatToText(minimo(i)))
                   .arg(divisible(i) ? "S" : "N")
                   .toUtf8();
    return csv;
}

// A listing of the acts: the divisible ones on the detail band, the others only as a child
// line; the summary sums the minimums of the detail lines printed.
struct Listing {
    // act is a reference into the report returned by bind, and both beforePrint lambdas keep it;
    // between them every row prints exactly one line, the detail when Divisible is "S" and the
    // child when it is "N", since acts() writes no other value.
    explicit Listing(store::Table& table) : report(QStringLiteral("QRPrueba")) {
        report.title = QStringLiteral("Prueba");
        DataSet& act = report.bind(table);
        ItemBuilder ib;
        Band& header = report.pageHeader(12);
        ib.label(header, QRectF(0, 0, 80, 5), QStringLiteral("Encabezado de prueba"));
        header.add<SystemText>(QStringLiteral("Hoja"), QRectF(150, 0, 40, 5),
                               SystemText::What::PageNumber, QStringLiteral("Hoja "));
        Band& footer = report.pageFooter(8);
        ib.label(footer, QRectF(0, 2, 80, 5), QStringLiteral("Pie de prueba"));
        detail = &report.detail(act, 6);
        ib.data(*detail, QRectF(0, 0, 30, 5), act, QStringLiteral("Codigo_actividad"));
        ib.data(*detail, QRectF(40, 0, 40, 5), act, QStringLiteral("Minimo"),
                textStyle(9, false, Qt::AlignRight), kMoney);
        detail->beforePrint = [&act](Band&, bool& print) {
            print = act.value(QStringLiteral("Divisible")).asText() == QLatin1String("S");
        };
        Band& child = detail->addChild(QStringLiteral("Hijo"), 6);
        ib.label(child, QRectF(0, 0, 40, 5), QStringLiteral("sin dividir"));
        child.beforePrint = [&act](Band&, bool& print) {
            print = act.value(QStringLiteral("Divisible")).asText() == QLatin1String("N");
        };
        Band& total = report.summary(10);
        ib.label(total, QRectF(0, 2, 20, 5), QStringLiteral("Total:"));
        // The sum is tied to the detail band, so rows whose detail is suppressed add nothing; for
        // 60 acts it covers the 40 divisible ones, 1 200 000 from the thousands plus 40 × 0.25,
        // giving 1 200 010.00.
        total.add<SumText>(QStringLiteral("Suma"), QRectF(40, 2, 40, 5), act,
                           QStringLiteral("Minimo"), *detail, kMoney);
    }
    Report report;
    Band* detail = nullptr;
};

} // namespace

TEST(ReportEngine, BandsFollowTheirOrderAcrossPagesWithHeaderAndFooterOnEach) {
    fixtures::TestDatabase tdb;
    tdb.load("TActividades", acts(60));
    OpenTable t(tdb);
    // The table is placed on C005 before the layout so the last check can tell that the report
    // leaves the current row where it was.
    ASSERT_TRUE(t.table->locate("Codigo_actividad", code(5)));
    Listing listing(*t.table);

    const QStringList pages = pdfPages(pdfText(listing.report.layout(QDate(2024, 5, 3))));
    ASSERT_EQ(pages.size(), 2);
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        // Each page must open with the header label and its own page number, Hoja 1 then Hoja 2,
        // and close with the footer label.
        EXPECT_TRUE(collapsed(pages[p]).trimmed().startsWith(
            QStringLiteral("Encabezado de prueba Hoja %1").arg(p + 1)));
        EXPECT_TRUE(collapsed(pages[p]).trimmed().endsWith(QStringLiteral("Pie de prueba")));
    }
    // The summary follows the last detail line, which lies on the second page, so the first page
    // shows no total.
    EXPECT_FALSE(pages[0].contains("Total:"));

    // Divisible acts on their detail line, the others only as the child line; the sum counts
    // the detail lines printed, and comes after the last of them.
    QStringList expected;
    // Builds the expected sequence as the report should print it, summing the same minimums in
    // long double and formatting the total with the same mask.
    long double total = 0;
    for (int i = 1; i <= 60; ++i) {
        if (divisible(i)) {
            expected << code(i) << store::formats::formatFloat(kMoney, minimo(i));
            total += minimo(i);
        } else {
            expected << QStringLiteral("sin dividir");
        }
    }
    expected << QStringLiteral("Total:") << store::formats::formatFloat(kMoney, total)
             << QStringLiteral("Pie de prueba");
    const QString all = pages.join(QString());
    EXPECT_EQ(missingInOrder(all, expected), "");
    // C003 is the first act that is not divisible, so its code must not be printed at all.
    EXPECT_FALSE(all.contains(code(3)));
    EXPECT_EQ(all.count(QStringLiteral("sin dividir")), 20);

    // The table is left where the report found it.
    EXPECT_EQ(t.table->field("Codigo_actividad").asText(), code(5));
}

// Nothing is loaded, so the act table has no rows; the report still yields one page, and the sum
// over no detail lines prints as $ 0.00.
TEST(ReportEngine, AnEmptyDataSetStillPrintsOnePageWithItsHeaderSummaryAndFooter) {
    fixtures::TestDatabase tdb;
    OpenTable t(tdb);
    Listing listing(*t.table);
    const Document doc = listing.report.layout(QDate(2024, 5, 3));
    ASSERT_EQ(doc.pages.size(), 1u);
    const QString text = pdfText(doc);
    EXPECT_EQ(missingInOrder(
                  text, {"Encabezado de prueba", "Hoja 1", "Total:", "$ 0.00", "Pie de prueba"}),
              "");
    EXPECT_FALSE(text.contains("sin dividir"));
}

TEST(ReportEngine, SubDetailRowsSitBetweenGroupBandsAndTheFooterReadsTheLastRow) {
    fixtures::TestDatabase tdb;
    tdb.load("TActividades", acts(4));
    auto db = tdb.open();
    // Ordering by the first column gives C001 to C004, so the last row, the one the group footer
    // reads, is C004.
    store::Query q(*db, "select codigo_actividad, minimo from tactividades order by 1");
    q.open();
    Report report(QStringLiteral("QRGrupos"));
    DataSet& rows = report.bind(q, QStringLiteral("QPrueba"));
    ItemBuilder ib;
    Band& header = report.pageHeader(8);
    header.add<SystemText>(QStringLiteral("Fecha"), QRectF(0, 0, 60, 5), SystemText::What::Date,
                           QStringLiteral("Fecha: "));
    SubDetail& sub = report.addSubDetail(QStringLiteral("Filas"), rows, 6);
    ib.data(sub, QRectF(0, 0, 30, 5), rows, QStringLiteral("codigo_actividad"));
    ib.label(sub.groupHeader(QStringLiteral("Cabecera"), 6), QRectF(0, 0, 40, 5),
             QStringLiteral("Comienzo del grupo"));
    Band& footer = sub.groupFooter(QStringLiteral("Cierre"), 6);
    ib.label(footer, QRectF(0, 0, 20, 5), QStringLiteral("Último:"));
    ib.data(footer, QRectF(20, 0, 20, 5), rows, QStringLiteral("codigo_actividad"));
    // Sums minimo over the sub-detail's rows: 1000.25 + 2000.25 + 3000.25 + 4000.25 = 10 001.00; a
    // second layout must print that again, not 20 002.00.
    footer.add<SumText>(QStringLiteral("Suma"), QRectF(60, 0, 40, 5), rows,
                        QStringLiteral("minimo"), sub, kMoney);

    const Document doc = report.layout(QDate(2024, 2, 29));
    EXPECT_EQ(pageTexts(doc, 0),
              QStringList({"Fecha: 29/02/2024", "Comienzo del grupo", "C001", "C002", "C003",
                           "C004", "Último:", "C004", "$ 10 001.00"}));
    // Laying out again starts the sums afresh.
    EXPECT_EQ(pageTexts(report.layout(QDate(2024, 2, 29)), 0).last(), "$ 10 001.00");
}

TEST(ReportEngine, MasksShapeNumbersAndAnEmptyValuePrintsNothing) {
    fixtures::TestDatabase tdb;
    tdb.load("TActividades", "Codigo_actividad,Minimo,Alicuota,Periodo_desde\n"
                             "A,1234567890.125,2.5,200001\n"
                             "B,-1234.5,0,200001\n"
                             "C,,,200001\n");
    OpenTable t(tdb);
    Report report(QStringLiteral("QRMascaras"));
    DataSet& act = report.bind(*t.table);
    ItemBuilder ib;
    Band& row = report.detail(act, 6);
    const struct {
        const char* field;
        const char* mask;
    } masks[] = {{"Minimo", "$ #,##0.00"},
                 {"Minimo", "$ ###,###,###,##0.00"},
                 {"Alicuota", "0.00%"},
                 {"Alicuota", "##0.00%"},
                 {"Minimo", ""}}; // no mask: the field's own display format
    // Five items 38 wide fill 190, the portrait page width checked further down.
    double x = 0;
    for (const auto& m : masks) {
        ib.data(row, QRectF(x, 0, 38, 5), act, m.field, {}, m.mask);
        x += 38;
    }
    const Document doc = report.layout(QDate(2024, 1, 1));
    // Row A: 1234567890.125 is exact in binary and rounds up to .13; Alicuota 2.5 under a percent
    // mask prints 2.50%, not multiplied by 100. Row B puts the minus before the currency sign. Row
    // C has no values and adds no text, hence ten texts for three rows.
    EXPECT_EQ(pageTexts(doc, 0), QStringList({"$ 1 234 567 890.13", "$ 1 234 567 890.13", "2.50%",
                                              "2.50%", "$ 1 234 567 890.13", "-$ 1 234.50",
                                              "-$ 1 234.50", "0.00%", "0.00%", "-$ 1 234.50"}));
}

TEST(ReportEngine, AStretchingTextGrowsItsBandAndPushesWhatIsBelow) {
    fixtures::TestDatabase tdb;
    // Twenty-five copies of "palabra" joined by single blanks, to be wrapped inside the 60-wide
    // description item.
    const QString longText = QStringLiteral("palabra ").repeated(25).trimmed();
    tdb.load("TActividades", "Codigo_actividad,Descripcion,Periodo_desde\nA,\"" +
                                 longText.toUtf8() + "\",200001\nB,corta,200001\n");
    OpenTable t(tdb);
    Report report(QStringLiteral("QRLargo"));
    DataSet& act = report.bind(*t.table);
    ItemBuilder ib;
    Band& row = report.detail(act, 12);
    // frame makes each printed row emit one RectOp, which is how the frames gathered below count
    // two rows.
    row.frame = true;
    ib.line(row, QRectF(45, 0, 0, 12));
    DataText& description = ib.data(row, QRectF(50, 1, 60, 5), act, QStringLiteral("Descripcion"));
    description.wordWrap = true;
    description.stretch = true;
    // The code sits at 6 within the band, just below the description's 1 + 5, so a growing
    // description must push it down.
    ib.data(row, QRectF(50, 6, 40, 5), act, QStringLiteral("Codigo_actividad"));

    const Document doc = report.layout(QDate(2024, 1, 1));
    const QStringList texts = pageTexts(doc, 0);
    // The long text is cut into lines of whole words, every word kept, then the code below it.
    const qsizetype codeAt = texts.indexOf("A");
    // More than two texts before "A" means the description wrapped into at least three lines.
    ASSERT_GT(codeAt, 2);
    EXPECT_EQ(texts.mid(0, codeAt).join(' '), longText);
    EXPECT_EQ(texts.mid(codeAt + 1), QStringList({"corta", "B"}));

    std::vector<QRectF> frames;
    std::vector<QLineF> lines;
    double codeTop = 0;
    double lastLineBottom = 0;
    // lastLineBottom follows every text op until "A" is met; the codeTop test runs after codeTop
    // is set, so "A" itself and row B's texts are left out, leaving the bottom of the last
    // description line.
    for (const PageOp& op : doc.pages[0].ops) {
        if (const auto* r = std::get_if<RectOp>(&op)) frames.push_back(r->rect);
        if (const auto* l = std::get_if<LineOp>(&op)) lines.push_back(l->line);
        if (const auto* tx = std::get_if<TextOp>(&op)) {
            if (tx->text == "A") codeTop = tx->rect.top();
            if (codeTop == 0) lastLineBottom = tx->rect.bottom();
        }
    }
    ASSERT_EQ(frames.size(), 2u);
    // The first frame's height beyond the band's 12 is the growth the stretch added.
    const double growth = frames[0].height() - 12;
    EXPECT_GT(growth, 5);
    // With no header band, the row starts at the page margin, so the code's top is the margin plus
    // its own 6 plus the growth.
    EXPECT_NEAR(codeTop, Report::kMargin + 6 + growth, 0.01);
    EXPECT_GE(codeTop, lastLineBottom - 0.01);
    EXPECT_NEAR(lines[0].length(), frames[0].height(), 0.01); // the column line grows along
    EXPECT_NEAR(frames[1].top(), frames[0].bottom(), 0.01);   // the next row starts below
    EXPECT_NEAR(frames[1].height(), 12, 0.01);
}

TEST(ReportEngine, PagesAreA4PortraitOrTurnedForLandscape) {
    fixtures::TestDatabase tdb;
    OpenTable t(tdb);
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        Listing listing(*t.table);
        listing.report.orientation = orientation;
        const bool portrait = orientation == QPageLayout::Portrait;
        // 190 and 277 are each 20 less than the 210 and 297 sides of A4.
        EXPECT_EQ(listing.report.pageWidth(), portrait ? 190 : 277);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath("p.pdf");
        writePdf(listing.report.layout(QDate(2024, 1, 1)), path);
        QProcess info;
        // pdfinfo must be on the path; without it the output is empty and the size check fails.
        info.start("pdfinfo", {path});
        info.waitForFinished();
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        // 595 by 841 or 842 points is A4 in PDF units, with any decimals allowed; landscape swaps
        // the two.
        const QRegularExpression size(portrait
                                          ? R"(Page size:\s+595(\.\d+)? x 84[12](\.\d+)? pts)"
                                          : R"(Page size:\s+84[12](\.\d+)? x 595(\.\d+)? pts)");
        EXPECT_TRUE(out.contains(size)) << out.toStdString();
    }
}

TEST(ReportEngine, AClosedDataSetIsToldInSpanish) {
    fixtures::TestDatabase tdb;
    auto db = tdb.open();
    // The table is built from its definition but never opened, so layout must refuse it.
    store::Table closed(*db, store::tableDef("TActividades"));
    Listing listing(closed);
    try {
        listing.report.layout(QDate(2024, 1, 1));
        FAIL() << "a closed table was read";
    } catch (const store::EngineError& e) {
        EXPECT_EQ(e.message(), "No se puede imprimir Prueba: TActividades no está abierta.");
    }
}
