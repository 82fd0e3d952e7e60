// SPDX-License-Identifier: GPL-3.0-or-later
// The year's chart against the table it draws, and the page of the year read back from its
// PDF with the largest amounts an office reaches.
#include "ReportTestSupport.h"

#include "reports/YearChart.h"
#include "reports/YearSummaryReport.h"
#include "store/Formats.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

using declarations::MonthState;
using declarations::YearSummary;
using reports::YearChart;

// A year of the largest amounts: tens of millions an operation, billions a month, with a
// pending month, an annulled-only month and empty ones; the previous year beside it.
YearSummary largeYear() {
    // Months 1 to 9 get counts and totals that grow with m. Month 10 is pending with two annulled
    // operations and nothing in force, and months 11 and 12 keep their defaults.
    YearSummary s;
    s.year = 2024;
    for (int m = 1; m <= 12; ++m) {
        auto& r = s.months[static_cast<std::size_t>(m - 1)];
        r.month = m;
        if (m <= 9) {
            r.state = m == 9 ? MonthState::Pending : MonthState::Declared;
            r.inForce = 1200 + m;
            r.annulled = m;
            r.totals = {98765432109.87 - m, 1987654321.09 * m / 9, 123456789.01, 23456789.12,
                        2134567890.12 * m / 9};
            // The m/9 scaling can leave more than two decimals, so retenido and sellos are rounded
            // to whole cents, the way an amount prints.
            r.totals.retenido = std::round(r.totals.retenido * 100) / 100;
            r.totals.sellos = std::round(r.totals.sellos * 100) / 100;
            // Each declared month is exported on the 10th of the next month; September is pending
            // and has no date, which the page prints as "No".
            if (m < 9) r.exported = QDate(2024, m + 1, 10);
        }
        if (m == 10) {
            r.state = MonthState::Pending;
            r.annulled = 2;
        }
        // Every previous-year month holds a nonzero amount, so the chart draws a previous-year
        // marker for each of the twelve months.
        s.previousYear[static_cast<std::size_t>(m - 1)] = 1500000000.5 + m * 1000;
    }
    // January also gets three pending operations, which the page shows as "Declarada (+3 pend.)".
    s.months[0].pending = 3;
    s.previousYearHasData = true;
    // The year's totals and counts are the sums of the twelve months, with the empty months adding
    // zero.
    for (const auto& r : s.months) {
        s.total.base += r.totals.base;
        s.total.sellos += r.totals.sellos;
        s.total.intereses += r.totals.intereses;
        s.total.recargo += r.totals.recargo;
        s.total.retenido += r.totals.retenido;
        s.inForce += r.inForce;
        s.annulled += r.annulled;
    }
    // The first act's share of the four acts' sum is 6543210987.65 / 10865433209.86 ≈ 0.60220,
    // which matches the 60.2 percent that the layout is expected to give.
    s.acts = {{"0000050", "CONTRATOS DE COMPRAVENTA DE AUTOMOTORES NUEVOS Y USADOS CON PRENDA",
               9000, 6543210987.65},
              {"0000001", "TRANSFERENCIA", 1500, 3210987654.32},
              {"0000002", "PRENDA", 900, 1111111111.11},
              {"", "Otros", 80, 123456.78}};
    return s;
}

TEST(YearChart, EachBarIsItsMonthsTotalAtOneScale) {
    const YearSummary s = largeYear();
    // The screen's wide area and the page's tall one.
    for (const auto& [area, pxPerMm] : {std::pair{QRectF(10, 10, 980, 300), 96 / 25.4},
                                        std::pair{QRectF(10, 110, 190, 177), 1.0}}) {
        const YearChart::Layout l = YearChart(s).layout(area, pxPerMm);
        ASSERT_EQ(l.bars.size(), 12u);
        double perUnit = 0;
        for (std::size_t i = 0; i < 12; ++i) {
            const auto& bar = l.bars[i];
            EXPECT_EQ(bar.month, static_cast<int>(i) + 1);
            EXPECT_EQ(bar.value, s.months[i].totals.retenido);
            EXPECT_NEAR(bar.rect.bottom(), l.monthsPlot.bottom(), 1e-9);
            EXPECT_TRUE(l.monthsPlot.contains(bar.rect.topLeft()));
            // Months 10 to 12 withhold nothing. Their bars keep zero height and are left out of
            // the scale check.
            if (bar.value == 0) {
                EXPECT_EQ(bar.rect.height(), 0);
                continue;
            }
            // The first nonzero bar fixes the height per unit of amount. Every other bar must
            // match it within a relative 1e-9, which shows that all bars share one linear scale
            // from the plot's bottom.
            if (perUnit == 0) perUnit = bar.rect.height() / bar.value;
            EXPECT_NEAR(bar.rect.height() / bar.value, perUnit, perUnit * 1e-9) << i;
        }
        // The top of the scale holds the largest value of both years, in round steps.
        EXPECT_GE(l.scaleTop, s.months[8].totals.retenido);
        // The ticks run from zero up to scaleTop, so the axis labels cover the whole plot height.
        EXPECT_EQ(l.ticks.front(), 0);
        EXPECT_NEAR(l.ticks.back(), l.scaleTop, l.scaleTop * 1e-9);
        ASSERT_EQ(l.previous.size(), 12u);
        for (std::size_t i = 0; i < 12; ++i) {
            EXPECT_EQ(l.previous[i].value, s.previousYear[i]);
            // The previous-year markers are measured up from the same bottom with the same
            // perUnit, so both years share the scale.
            EXPECT_NEAR(l.monthsPlot.bottom() - l.previous[i].at.y(), s.previousYear[i] * perUnit,
                        1e-6);
        }
        // The acts keep their order; their bars are as long as their shares.
        ASSERT_EQ(l.acts.size(), s.acts.size());
        for (std::size_t i = 0; i < l.acts.size(); ++i) {
            EXPECT_EQ(l.acts[i].value, s.acts[i].withheld);
            // Act bars are compared as width ratios to the first act, so only their proportions
            // are fixed and not their absolute length.
            EXPECT_NEAR(l.acts[i].rect.width() / l.acts[0].rect.width(),
                        s.acts[i].withheld / s.acts[0].withheld, 1e-9);
            EXPECT_TRUE(area.contains(l.acts[i].rect)) << i;
        }
        EXPECT_NEAR(l.acts[0].percent, 60.2, 1e-9);
        EXPECT_EQ(l.acts.back().label, "Otros");
        // Texts may reach up to 0.5 past the area on each side.
        for (const auto& t : l.texts)
            EXPECT_TRUE(area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(t.rect))
                << t.text.toStdString();
    }
}

// All months are numbered but keep zero totals. There are no previous-year markers and no act
// bars, and both placeholder texts must appear in the layout.
TEST(YearChart, AYearWithoutWithholdingSaysSo) {
    YearSummary s;
    s.year = 2030;
    for (int m = 1; m <= 12; ++m)
        s.months[static_cast<std::size_t>(m - 1)].month = m;
    const YearChart::Layout l = YearChart(s).layout(QRectF(0, 0, 190, 170), 1.0);
    EXPECT_TRUE(l.previous.empty());
    EXPECT_TRUE(l.acts.empty());
    QStringList texts;
    for (const auto& t : l.texts)
        texts << t.text;
    EXPECT_TRUE(texts.contains("Sin retenciones en el año"));
    EXPECT_TRUE(texts.contains("Sin operaciones en el año"));
    // It paints without a failure on an image.
    QImage image(800, 700, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    YearChart(s).paint(p, QRectF(0, 0, 800, 700), 4);
}

// The document is built as one portrait page and read back through pdftotext. The expected pieces
// must appear in this order after blanks are collapsed, so the columns are checked without fixing
// exact spacing.
TEST(YearSummaryPage, ReadsBackWholeFromItsPdf) {
    const YearSummary s = largeYear();
    const reports::Document doc = reports::yearSummaryDocument(
        s, {"REGISTRO SECCIONAL N° 1", "20000000001", QDate(2025, 1, 15)});
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.orientation, QPageLayout::Portrait);
    const QString text = reporttest::pdfText(doc);
    // Expected amounts use the report's own formatter, so they follow whatever format the page
    // prints.
    const auto money = [](double v) { return reports::amountText(v); };
    // Some rows are split into separate pieces, such as September's counts and its retenido, so
    // only their order is fixed and the columns between them are not.
    QStringList inOrder{"Resumen Anual de Retenciones - Año 2024",
                        "Agente: REGISTRO SECCIONAL N° 1",
                        "C.U.I.T.: 20000000001",
                        "Fecha: 15/01/2025",
                        "Mes Oper./Anul. Base Imponible Impuesto Sellos Intereses Recargo x Mora "
                        "Total Retenido Estado Exportado",
                        "Enero 1201 / 1 " + money(s.months[0].totals.base) + " " +
                            money(s.months[0].totals.sellos) + " " +
                            money(s.months[0].totals.intereses) + " " +
                            money(s.months[0].totals.recargo) + " " +
                            money(s.months[0].totals.retenido) + " Declarada (+3 pend.) 10/02/2024",
                        "Septiembre 1209 / 9",
                        money(s.months[8].totals.retenido) + " Pendiente No",
                        "Octubre",
                        "$ 0.00 $ 0.00 $ 0.00 $ 0.00 $ 0.00 Pendiente No",
                        "Diciembre",
                        "Sin operaciones No",
                        "Total " + QString::number(s.inForce) + " / " +
                            QString::number(s.annulled) + " " + money(s.total.base),
                        money(s.total.retenido),
                        "Total Retenido por Mes - 2024",
                        "Declarado 2024",
                        "Pendiente 2024",
                        "2023",
                        "Retenido por Actividad - 2024",
                        "0000001 TRANSFERENCIA",
                        money(3210987654.32),
                        "Otros"};
    EXPECT_EQ(reporttest::missingInOrder(text, inOrder), QString());
    EXPECT_TRUE(reporttest::collapsed(text).contains(money(s.total.base)));

    // Every word lies in the box of the text it belongs to, inside the margins, over no other:
    // the chart's texts are where its model puts them, in millimetres.
    reports::Document boxes = doc;
    auto& ops = boxes.pages[0].ops;
    const auto chart = std::find_if(ops.begin(), ops.end(), [](const reports::PageOp& op) {
        return std::holds_alternative<reports::DrawOp>(op);
    });
    ASSERT_NE(chart, ops.end());
    const reports::DrawOp draw = std::get<reports::DrawOp>(*chart);
    ops.erase(chart);
    // The cast yields null when the drawing is not a YearChart, which stops the test.
    const auto* drawn = dynamic_cast<const YearChart*>(draw.drawing.get());
    ASSERT_NE(drawn, nullptr);
    for (const auto& t : drawn->layout(draw.rect, 1.0).texts) {
        // Each chart text keeps its size, weight and alignment in the added op.
        reports::TextStyle st;
        st.pointSize = t.pointSize;
        st.bold = t.bold;
        st.align = t.align;
        ops.push_back(reports::TextOp{t.rect, t.text, st});
    }
    EXPECT_EQ(reporttest::misplacedWords(boxes, reporttest::pdfWords(doc)), QStringList());
}

} // namespace
