// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/YearChart.h"

#include <QWidget>

#include <optional>

namespace declarations::ui {

// The chart of the year on the screen, painted by the same code as the printed page.
class YearChartView : public QWidget {
public:
    explicit YearChartView(QWidget* parent = nullptr);

    void setSummary(const YearSummary& summary);
    void clear();
    // What is painted now: where each bar stands and what it shows; nothing without a year.
    std::optional<reports::YearChart::Layout> shownLayout() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF chartArea() const;
    double pxPerMm() const;

    std::optional<reports::YearChart> chart_;
};

} // namespace declarations::ui
