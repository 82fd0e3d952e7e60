// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The chart of a year's withholding: the monthly "Total Retenido" as bars, the previous
// year's months as a dashed line over them, and what each act withheld as a sorted list of
// bars. One painting for the screen and for paper, readable in grey: the series differ by
// pattern and line, not by colour alone.
#include "declarations/YearSummary.h"
#include "reports/engine/Document.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

namespace reports {

class YearChart : public Drawing {
public:
    explicit YearChart(declarations::YearSummary summary);

    struct MonthBar {
        int month = 0;
        double value = 0;
        QRectF rect; // empty height for a month without withholding
    };
    struct PreviousPoint {
        int month = 0;
        double value = 0;
        QPointF at;
    };
    struct ActBar {
        QString label;
        double value = 0;
        double percent = 0; // of the year's acts, rounded to tenths
        QRectF rect;
    };
    struct Text {
        QRectF rect;
        QString text;
        Qt::Alignment align = Qt::AlignLeft;
        double pointSize = 7;
        bool bold = false;
    };
    struct LegendMark {
        enum class Kind { Declared, Pending, Previous } kind;
        QRectF swatch;
    };
    // Where everything goes in an area, in the same units as the area (device pixels,
    // `pxPerMm` of them to the millimetre): the chart's model, painted as it stands.
    struct Layout {
        QRectF monthsPlot;
        QRectF actsPlot;
        double scaleTop = 0; // the amount at the top of the monthly scale
        std::vector<double> ticks;
        std::vector<MonthBar> bars;
        std::vector<PreviousPoint> previous; // empty when the previous year has no data
        std::vector<ActBar> acts;
        std::vector<LegendMark> legend;
        std::vector<Text> texts;
    };
    Layout layout(const QRectF& area, double pxPerMm) const;

    void paint(QPainter& painter, const QRectF& pixels, double pxPerMm) const override;

    const declarations::YearSummary& summary() const { return summary_; }

private:
    declarations::YearSummary summary_;
};

// "$ 1 234.56", the program's amount format.
QString amountText(double v);

} // namespace reports
