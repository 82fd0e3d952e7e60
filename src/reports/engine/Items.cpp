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

// Nothing is drawn outside the item's box: a text too wide for it is cut with "…"; a wrapped
// text that does not stretch keeps the lines its height holds, the last one cut the same way.
void TextItem::emitOps(const LayoutContext& context, const QRectF& at, Page& page) const {
    const QString t = text(context);
    if (t.isEmpty()) return;
    if (!wordWrap) {
        page.ops.push_back(TextOp{at, elideText(t, style, at.width()), style});
        return;
    }
    const double h = lineHeight(style);
    QStringList lines = wrapText(t, style, at.width());
    const auto room = static_cast<qsizetype>(std::max(1.0, std::floor(at.height() / h + 1e-6)));
    if (lines.size() > room) {
        const QString rest = lines.mid(room - 1).join(u' ');
        lines = lines.mid(0, room - 1);
        QString last = elideText(rest, style, at.width());
        // The rest may fit on one line by itself, yet something was left out after it.
        if (last == rest && rest.size() > 0) last = elideText(rest + u'…', style, at.width());
        lines << last;
    }
    // Lines that leave room in the rectangle sit in its middle, like unwrapped text does.
    double y = at.top() + std::max(0.0, (at.height() - lines.size() * h) / 2);
    for (const QString& line : lines) {
        page.ops.push_back(TextOp{QRectF(at.left(), y, at.width(), h), line, style});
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
