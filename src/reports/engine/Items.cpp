// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/engine/Items.h"

#include "reports/engine/DataSet.h"
#include "reports/engine/Paint.h"
#include "store/Formats.h"

#include <algorithm>
#include <cmath>

namespace reports {

double TextItem::neededHeight(const LayoutContext& context) const {
    if (!wordWrap) return rect.height();
    const QStringList lines = wrapText(text(context), style, rect.width());
    return std::max(rect.height(), lines.size() * lineHeight(style));
}

namespace {

// The lines of a wrapped text and the style they are printed in: the item's own, or a smaller
// one when the lines would not fit `height` otherwise.
struct Wrapped {
    QStringList lines;
    TextStyle style;
};

Wrapped wrapToFit(const QString& text, TextStyle style, const QRectF& at) {
    QStringList lines = wrapText(text, style, at.width());
    while (lines.size() * lineHeight(style) > at.height() + 1e-6 &&
           style.pointSize > kSmallestPointSize) {
        style.pointSize = std::max(kSmallestPointSize, style.pointSize - 0.25);
        lines = wrapText(text, style, at.width());
    }
    return {lines, style};
}

TextStyle shrunkToFit(const QString& text, TextStyle style, double width) {
    while (textWidth(text, style) > width && style.pointSize > kSmallestPointSize)
        style.pointSize = std::max(kSmallestPointSize, style.pointSize - 0.25);
    return style;
}

} // namespace

// A text too wide for its box is shrunk, or for free text cut with "…"; a wrapped text that
// does not stretch is shrunk until its lines fit the box, or for free text keeps the lines
// the box holds, the last one cut.
void TextItem::emitOps(const LayoutContext& context, const QRectF& at, Page& page) const {
    const QString t = text(context);
    if (t.isEmpty()) return;
    if (!wordWrap) {
        if (overflow == Overflow::Elide)
            page.ops.push_back(TextOp{at, elideText(t, style, at.width()), style});
        else
            page.ops.push_back(TextOp{at, t, shrunkToFit(t, style, at.width())});
        return;
    }
    Wrapped w = overflow == Overflow::Shrink ? wrapToFit(t, style, at)
                                             : Wrapped{wrapText(t, style, at.width()), style};
    const double h = lineHeight(w.style);
    const auto room = static_cast<qsizetype>(std::max(1.0, std::floor(at.height() / h + 1e-6)));
    if (overflow == Overflow::Elide && w.lines.size() > room) {
        const QString rest = w.lines.mid(room - 1).join(u' ');
        w.lines = w.lines.mid(0, room - 1);
        QString last = elideText(rest, style, at.width());
        // The rest may fit on one line by itself, yet something was left out after it.
        if (last == rest && rest.size() > 0) last = elideText(rest + u'…', style, at.width());
        w.lines << last;
    }
    // Lines that leave room in the rectangle sit in its middle, like unwrapped text does.
    double y = at.top() + std::max(0.0, (at.height() - w.lines.size() * h) / 2);
    for (const QString& line : w.lines) {
        page.ops.push_back(TextOp{QRectF(at.left(), y, at.width(), h), line, w.style});
        y += h;
    }
}

QString DataText::text(const LayoutContext&) const {
    if (mask_.isEmpty()) return data_.displayText(field_);
    const store::Value v = data_.value(field_);
    if (v.isNull()) return {};
    return store::formats::formatFloat(mask_, v.asFloat());
}

void SumText::add() {
    total_ += data_.value(field_).asFloat();
}

QString SumText::text(const LayoutContext&) const {
    return store::formats::formatFloat(mask_, total_);
}

QString SystemText::text(const LayoutContext& context) const {
    const QString value = what_ == What::PageNumber ? QString::number(context.pageNumber)
                                                    : store::formats::dateToText(context.today);
    return prefix_ + value;
}

void Shape::emitOps(const LayoutContext&, const QRectF& at, Page& page) const {
    page.ops.push_back(RectOp{at, fill, pen});
}

void Line::emitOps(const LayoutContext&, const QRectF& at, Page& page) const {
    const bool vertical = at.width() < at.height();
    page.ops.push_back(LineOp{vertical ? QLineF(at.topLeft(), at.bottomLeft())
                                       : QLineF(at.topLeft(), at.topRight()),
                              pen});
}

void Picture::emitOps(const LayoutContext&, const QRectF& at, Page& page) const {
    if (!image.isNull()) page.ops.push_back(ImageOp{at, image});
}

} // namespace reports
