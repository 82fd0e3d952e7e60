// SPDX-License-Identifier: GPL-3.0-or-later
#include "declarations/ui/YearChartView.h"

#include <QPaintEvent>
#include <QPainter>

namespace declarations::ui {

YearChartView::YearChartView(QWidget* parent) : QWidget(parent) {
    // paintEvent fills the whole widget with white itself, so no background is filled first.
    setAutoFillBackground(false);
    setMinimumHeight(250);
}

void YearChartView::setSummary(const YearSummary& summary) {
    chart_.emplace(summary);
    update();
}

void YearChartView::clear() {
    chart_.reset();
    update();
}

double YearChartView::pxPerMm() const {
    // Logical DPI divided by 25.4 mm per inch; at 96 dpi that is about 3.78 px per mm.
    return logicalDpiX() / 25.4;
}

QRectF YearChartView::chartArea() const {
    const double margin = 2 * pxPerMm();
    // A 2 mm margin on each side inside the border.
    return QRectF(rect()).adjusted(margin, margin, -margin, -margin);
}

std::optional<reports::YearChart::Layout> YearChartView::shownLayout() const {
    if (!chart_) return std::nullopt;
    // This uses the same area and scale as paintEvent, so the layout matches the drawing.
    return chart_->layout(chartArea(), pxPerMm());
}

void YearChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(160, 160, 160));
    // Shrinking the rectangle by one keeps the right and bottom lines of the border inside the
    // widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (chart_) chart_->paint(painter, chartArea(), pxPerMm());
}

} // namespace declarations::ui
