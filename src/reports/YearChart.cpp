// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/YearChart.h"

#include "operations/Rounding.h"
#include "reports/engine/Paint.h"
#include "store/Formats.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

constexpr double kTitlePt = 8;
constexpr double kLabelPt = 6.5;

const char* const kShortMonths[] = {"Ene", "Feb", "Mar", "Abr", "May", "Jun",
                                    "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"};

TextStyle style(double pt, bool bold = false) {
    TextStyle s;
    s.pointSize = pt;
    s.bold = bold;
    return s;
}

// Width and height of a text in the area's units.
double widthOf(const QString& text, double pt, double pxPerMm, bool bold = false) {
    // textWidth and lineHeight measure in millimetres; multiplying by pxPerMm gives the device
    // pixels the layout works in.
    return textWidth(text, style(pt, bold)) * pxPerMm;
}
double heightOf(double pt, double pxPerMm) {
    return lineHeight(style(pt)) * pxPerMm;
}

// A round step of the scale, so that at most four or five lines cross the plot.
double niceStep(double top) {
    // Aims at about four intervals: raw is a quarter of the top, magnitude the power of ten at or
    // below it, and the step the first of 1, 2, 2.5, 5 or 10 times that magnitude not under raw.
    // For top 37 000: raw 9 250, magnitude 1 000, step 10 000, giving a scale of 0 to 40 000. top
    // must be positive for log10, and the caller checks this.
    const double raw = top / 4;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double f : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (f * magnitude >= raw) return f * magnitude;
    return 10 * magnitude;
}

const QColor kDeclaredFill(96, 96, 96);

enum class Hatch { Rising, Falling, Cross };

// Hatching drawn as lines a fixed distance apart in millimetres, so that it reads the same on
// the screen and on a printer of any resolution (a brush pattern is a few device pixels).
void hatch(QPainter& painter, const QRectF& r, Hatch kind, double pxPerMm) {
    // The clip and the thin pen live between save and restore, so the hatch lines stop at the
    // rectangle's edge while the outline drawn afterwards is not clipped.
    painter.save();
    painter.setClipRect(r, Qt::IntersectClip);
    QPen pen(Qt::black);
    pen.setWidthF(0.15 * pxPerMm);
    painter.setPen(pen);
    const double step = 1.2 * pxPerMm;
    // Lines run at 45 degrees, each spanning one rectangle height horizontally, 1.2 mm apart;
    // starting one height to the left lets the left end be hatched as fully as the rest.
    for (double x = r.left() - r.height(); x < r.right(); x += step) {
        // Rising draws only the lines going up to the right, Falling only those going down, and
        // Cross draws both.
        if (kind != Hatch::Falling)
            painter.drawLine(QPointF(x, r.bottom()), QPointF(x + r.height(), r.top()));
        if (kind != Hatch::Rising)
            painter.drawLine(QPointF(x, r.top()), QPointF(x + r.height(), r.bottom()));
    }
    painter.restore();
    // The restored painter has lost the hatch pen, so the outline sets its own 0.2 mm pen and no
    // brush, which leaves the hatching visible.
    pen.setWidthF(0.2 * pxPerMm);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
}
const QColor kGrid(190, 190, 190);

} // namespace

QString amountText(double v) {
    return store::formats::formatFloat(QStringLiteral("$ #,##0.00"), v);
}

YearChart::YearChart(declarations::YearSummary summary) : summary_(std::move(summary)) {}

YearChart::Layout YearChart::layout(const QRectF& area, double pxPerMm) const {
    Layout out;
    const double mm = pxPerMm;
    // An area more than 2.2 times as wide as tall puts the acts to the right of the months, which
    // take 56 % of the width, with a 6 mm gap. Otherwise the months take the upper 56 % and the
    // acts start 4 mm below.
    const bool sideBySide = area.width() > 2.2 * area.height();
    QRectF months = area, acts = area;
    if (sideBySide) {
        months.setWidth(area.width() * 0.56);
        acts.setLeft(months.right() + 6 * mm);
    } else {
        months.setHeight(area.height() * 0.56);
        acts.setTop(months.bottom() + 4 * mm);
    }
    const double titleH = heightOf(kTitlePt, mm);
    const double labelH = heightOf(kLabelPt, mm);
    const QString year = QString::number(summary_.year);

    // The months.
    out.texts.push_back({QRectF(months.left(), months.top(), months.width(), titleH),
                         QStringLiteral("Total Retenido por Mes - ") + year, Qt::AlignLeft,
                         kTitlePt, true});
    // The scale covers the largest monthly total and, when shown, the largest previous-year month;
    // starting at zero keeps negative amounts from pulling it below zero.
    double top = 0;
    for (const auto& r : summary_.months)
        top = std::max(top, r.totals.retenido);
    if (summary_.previousYearHasData)
        for (const double v : summary_.previousYear)
            top = std::max(top, v);
    // Without any positive amount the scale is a fixed 0 to 4 in steps of 1.
    const double step = top > 0 ? niceStep(top) : 1;
    // The 1e-9 keeps a top that is already a whole number of steps from gaining an extra step
    // through rounding: 40 000 over 10 000 stays 4.
    out.scaleTop = top > 0 ? step * std::ceil(top / step - 1e-9) : 4;
    // The slack lets the last tick land on scaleTop even when the repeated additions drift
    // slightly past it.
    for (double t = 0; t <= out.scaleTop * (1 + 1e-9); t += step)
        out.ticks.push_back(t);
    double tickW = 0;
    for (const double t : out.ticks)
        tickW = std::max(tickW, widthOf(amountText(t), kLabelPt, mm));
    const double legendY = months.top() + titleH + 1 * mm;
    // The plot starts under the legend row and stops one label height plus 1 mm above the bottom,
    // leaving room for the month names.
    out.monthsPlot = QRectF(QPointF(months.left() + tickW + 2 * mm, legendY + labelH + 2 * mm),
                            QPointF(months.right(), months.bottom() - labelH - 1 * mm));
    const QRectF& plot = out.monthsPlot;
    for (const double t : out.ticks) {
        // Amounts map linearly, with 0 on the plot's bottom and scaleTop on its top; each label is
        // centred on its line.
        const double y = plot.bottom() - t / out.scaleTop * plot.height();
        out.texts.push_back({QRectF(months.left(), y - labelH / 2, tickW, labelH), amountText(t),
                             Qt::AlignRight, kLabelPt});
    }
    const double slot = plot.width() / 12;
    // Reads twelve entries of summary_.months and previousYear by index, so the summary must hold
    // all twelve. Each month gets a twelfth of the plot, and its bar fills the middle 60 % of that
    // slot; a negative total gives a bar of no height.
    for (int i = 0; i < 12; ++i) {
        const auto& r = summary_.months[static_cast<std::size_t>(i)];
        const double h = std::max(0.0, r.totals.retenido) / out.scaleTop * plot.height();
        out.bars.push_back(
            {r.month, r.totals.retenido,
             QRectF(plot.left() + slot * (i + 0.2), plot.bottom() - h, slot * 0.6, h)});
        out.texts.push_back({QRectF(plot.left() + slot * i, plot.bottom() + 0.5 * mm, slot, labelH),
                             QString::fromLatin1(kShortMonths[i]), Qt::AlignHCenter, kLabelPt});
        if (summary_.previousYearHasData) {
            const double v = summary_.previousYear[static_cast<std::size_t>(i)];
            out.previous.push_back(
                {i + 1, v,
                 QPointF(plot.left() + slot * (i + 0.5),
                         plot.bottom() - std::max(0.0, v) / out.scaleTop * plot.height())});
        }
    }
    // The legend: a swatch and its words for each series.
    double x = plot.left();
    using Kind = LegendMark::Kind;
    // Each swatch is 3.5 by 2.4 mm and centred on the label row. Its words start 5 mm after the
    // swatch's left edge, and x then moves 4 mm past the words for the next entry.
    const auto legend = [&](Kind kind, const QString& words) {
        out.legend.push_back(
            {kind, QRectF(x, legendY + labelH / 2 - 1.2 * mm, 3.5 * mm, 2.4 * mm)});
        out.texts.push_back({QRectF(x + 5 * mm, legendY, widthOf(words, kLabelPt, mm), labelH),
                             words, Qt::AlignLeft, kLabelPt});
        x += 5 * mm + widthOf(words, kLabelPt, mm) + 4 * mm;
    };
    legend(Kind::Declared, QStringLiteral("Declarado ") + year);
    legend(Kind::Pending, QStringLiteral("Pendiente ") + year);
    if (summary_.previousYearHasData) legend(Kind::Previous, QString::number(summary_.year - 1));
    if (top <= 0)
        out.texts.push_back(
            {plot, QStringLiteral("Sin retenciones en el año"), Qt::AlignHCenter, kTitlePt});

    // The acts, largest first.
    out.texts.push_back({QRectF(acts.left(), acts.top(), acts.width(), titleH),
                         QStringLiteral("Retenido por Actividad - ") + year, Qt::AlignLeft,
                         kTitlePt, true});
    out.actsPlot = QRectF(QPointF(acts.left(), acts.top() + titleH + 1 * mm), acts.bottomRight());
    const auto& shares = summary_.acts;
    // With no acts, the list area gets only a notice, and the layout ends without act rows.
    if (shares.empty()) {
        out.texts.push_back({out.actsPlot, QStringLiteral("Sin operaciones en el año"),
                             Qt::AlignHCenter, kTitlePt});
        return out;
    }
    long double all = 0;
    double largest = 0;
    for (const auto& a : shares) {
        all += a.withheld;
        largest = std::max(largest, a.withheld);
    }
    std::vector<QString> figures;
    double figuresW = 0;
    for (const auto& a : shares) {
        // Percent is computed to tenths: 1 234 of 5 000 gives 246.8 thousandths, rounded to 247,
        // so 24.7 %. A total of zero or less gives 0 for every act.
        const double percent =
            all > 0 ? std::round(static_cast<double>(a.withheld * 1000.0L / all)) / 10 : 0;
        figures.push_back(amountText(a.withheld) + QStringLiteral(" (") +
                          QString::number(percent, 'f', 1) + QStringLiteral(" %)"));
        // Rows keep the order of summary_.acts, and the code leads the label when there is one.
        // The rectangle is filled in once the widths are known.
        out.acts.push_back(
            {a.code.isEmpty() ? a.description : a.code + QLatin1Char(' ') + a.description,
             a.withheld,
             percent,
             {}});
        figuresW = std::max(figuresW, widthOf(figures.back(), kLabelPt, mm));
    }
    const QRectF& list = out.actsPlot;
    // Rows share the list's height equally but are never taller than 6 mm.
    const double rowH = std::min(list.height() / static_cast<double>(shares.size()), 6 * mm);
    // Names as wide as they are, as long as the bars keep room to compare.
    double widestLabel = 0;
    for (const ActBar& a : out.acts)
        widestLabel = std::max(widestLabel, widthOf(a.label, kLabelPt, mm));
    // Labels may be as wide as the widest one, capped so the figures, the gaps and at least 25 mm
    // of bar still fit; a list too narrow even for that gives labels of no width.
    const double labelRoom = list.width() - figuresW - 3.5 * mm - 25 * mm;
    const double labelW = std::max(0.0, std::min(widestLabel, labelRoom));
    const double barLeft = list.left() + labelW + 1.5 * mm;
    const double barRoom = std::max(0.0, list.right() - figuresW - 2 * mm - barLeft);
    for (std::size_t i = 0; i < out.acts.size(); ++i) {
        ActBar& a = out.acts[i];
        const double y = list.top() + rowH * static_cast<double>(i);
        // The largest act fills barRoom and the others are scaled to it; negative amounts draw
        // nothing.
        const double w = largest > 0 ? std::max(0.0, a.value) / largest * barRoom : 0;
        a.rect = QRectF(barLeft, y + rowH * 0.2, w, rowH * 0.6);
        // elideText takes its width in millimetres, hence labelW / mm.
        out.texts.push_back({QRectF(list.left(), y, labelW, rowH),
                             elideText(a.label, style(kLabelPt), labelW / mm), Qt::AlignLeft,
                             kLabelPt});
        out.texts.push_back({QRectF(list.right() - figuresW, y, figuresW, rowH), figures[i],
                             Qt::AlignRight, kLabelPt});
    }
    return out;
}

void YearChart::paint(QPainter& painter, const QRectF& pixels, double pxPerMm) const {
    // The layout is recomputed on every paint from the given pixels and resolution, so each device
    // gets its own.
    const Layout l = layout(pixels, pxPerMm);
    const double mm = pxPerMm;
    painter.setRenderHint(QPainter::Antialiasing);
    const auto pen = [mm](const QColor& c, double widthMm, Qt::PenStyle s = Qt::SolidLine) {
        QPen p(c);
        p.setWidthF(widthMm * mm);
        p.setStyle(s);
        return p;
    };
    // Scale lines under the bars.
    for (const double t : l.ticks) {
        const double y = l.monthsPlot.bottom() - t / l.scaleTop * l.monthsPlot.height();
        // The zero line is solid black; the others are dashed light grey.
        painter.setPen(t == 0 ? pen(Qt::black, 0.25) : pen(kGrid, 0.15, Qt::DashLine));
        painter.drawLine(QPointF(l.monthsPlot.left(), y), QPointF(l.monthsPlot.right(), y));
    }
    // Declared months solid grey, pending ones hatched.
    const auto bar = [&](declarations::MonthState s, const QRectF& r) {
        // Every state other than Declared is hatched rising, while declared bars are filled grey
        // with a black edge.
        if (s != declarations::MonthState::Declared) return hatch(painter, r, Hatch::Rising, mm);
        painter.setPen(pen(Qt::black, 0.2));
        painter.setBrush(kDeclaredFill);
        painter.drawRect(r);
    };
    // Bars of no height are skipped, and each bar's state is looked up in the summary by month
    // number, 1 to 12.
    for (const MonthBar& b : l.bars)
        if (b.rect.height() > 0)
            bar(summary_.months[static_cast<std::size_t>(b.month - 1)].state, b.rect);
    // The previous year: a dashed line with open squares, so it reads without colour.
    const double marker = 1.2 * mm;
    if (!l.previous.empty()) {
        // The line joins the points in month order. The white squares are drawn after it so the
        // line does not show through them.
        QPainterPath path(l.previous.front().at);
        for (std::size_t i = 1; i < l.previous.size(); ++i)
            path.lineTo(l.previous[i].at);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pen(Qt::black, 0.35, Qt::DashLine));
        painter.drawPath(path);
        painter.setPen(pen(Qt::black, 0.25));
        painter.setBrush(Qt::white);
        for (const PreviousPoint& p : l.previous)
            painter.drawRect(QRectF(p.at.x() - marker / 2, p.at.y() - marker / 2, marker, marker));
    }
    // Swatches reuse their series' drawing: the previous year gets a dashed stroke with one
    // square, the others a bar of the matching state.
    for (const LegendMark& m : l.legend) {
        const QRectF& sw = m.swatch;
        if (m.kind == LegendMark::Kind::Previous) {
            painter.setPen(pen(Qt::black, 0.35, Qt::DashLine));
            painter.drawLine(QPointF(sw.left(), sw.center().y()),
                             QPointF(sw.right(), sw.center().y()));
            painter.setPen(pen(Qt::black, 0.25));
            painter.setBrush(Qt::white);
            painter.drawRect(
                QRectF(sw.center().x() - marker / 2, sw.center().y() - marker / 2, marker, marker));
            continue;
        }
        bar(m.kind == LegendMark::Kind::Declared ? declarations::MonthState::Declared
                                                 : declarations::MonthState::Pending,
            sw);
    }
    // The acts: hatched bars, "Otros" cross-hatched.
    for (std::size_t i = 0; i < l.acts.size(); ++i)
        if (l.acts[i].rect.width() > 0)
            hatch(painter, l.acts[i].rect,
                  summary_.acts[i].code.isEmpty() ? Hatch::Cross : Hatch::Falling, mm);
    painter.setPen(Qt::black);
    for (const Text& t : l.texts) {
        // The font is built for the painter's own device at pxPerMm, so the painter must be active
        // on a device.
        painter.setFont(deviceFont(style(t.pointSize, t.bold), *painter.device(), pxPerMm));
        // Each text is centred vertically in its rectangle and kept to one line; TextDontClip lets
        // it run past the rectangle rather than be cut.
        painter.drawText(t.rect,
                         static_cast<int>(t.align | Qt::AlignVCenter) | Qt::TextDontClip |
                             Qt::TextSingleLine,
                         t.text);
    }
}

} // namespace reports
