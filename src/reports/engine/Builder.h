// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/engine/Band.h"

namespace reports {

inline TextStyle textStyle(double pointSize, bool bold = false, Qt::Alignment align = Qt::AlignLeft,
                           bool underline = false) {
    TextStyle s;
    s.pointSize = pointSize;
    s.bold = bold;
    s.align = align;
    s.underline = underline;
    return s;
}

// Puts items on the bands of one report in fewer words. Items the program does not address
// by name are numbered across the report in the order they are added ("QRLabel1",
// "QRDBText1", "QRShape1", ...).
class ItemBuilder {
public:
    Label& label(Band& b, const QRectF& r, const QString& caption, const TextStyle& s = {}) {
        return namedLabel(b, QStringLiteral("QRLabel%1").arg(++labels_), r, caption, s);
    }
    Label& namedLabel(Band& b, const QString& name, const QRectF& r, const QString& caption,
                      const TextStyle& s = {}) {
        Label& l = b.add<Label>(name, r, caption);
        l.style = s;
        return l;
    }
    DataText& data(Band& b, const QRectF& r, DataSet& d, const QString& field,
                   const TextStyle& s = {}, const QString& mask = {}) {
        DataText& t = b.add<DataText>(QStringLiteral("QRDBText%1").arg(++data_), r, d, field, mask);
        t.style = s;
        return t;
    }
    // A name, an address or a description: cut with "…" when its box is too narrow, unlike
    // figures and fixed texts.
    DataText& freeText(Band& b, const QRectF& r, DataSet& d, const QString& field,
                       const TextStyle& s = {}) {
        DataText& t = data(b, r, d, field, s);
        t.overflow = Overflow::Elide;
        return t;
    }
    Shape& box(Band& b, const QRectF& r, QColor fill = {}) {
        return b.add<Shape>(QStringLiteral("QRShape%1").arg(++shapes_), r, fill);
    }
    Line& line(Band& b, const QRectF& r) {
        return b.add<Line>(QStringLiteral("QRShape%1").arg(++shapes_), r);
    }

private:
    int labels_ = 0;
    int data_ = 0;
    int shapes_ = 0;
};

} // namespace reports
