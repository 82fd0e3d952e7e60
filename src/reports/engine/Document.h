// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <variant>
#include <vector>

// The laid-out pages of a report: what the preview, the printer and the PDF writer paint, all
// through the same painting code. Coordinates are millimetres from the paper's top-left corner.
class QPainter;

namespace reports {

struct TextStyle {
    double pointSize = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Qt::Alignment align = Qt::AlignLeft;
};

// One line of text; its rectangle gives the alignment box, the text is never clipped.
struct TextOp {
    QRectF rect;
    QString text;
    TextStyle style;
};

// A rectangle: outlined when `pen` (mm) is above 0, filled when `fill` is valid.
struct RectOp {
    QRectF rect;
    QColor fill;
    double pen = 0.2;
};

struct LineOp {
    QLineF line;
    double pen = 0.2;
};

struct ImageOp {
    QRectF rect;
    QImage image;
};

// A figure that paints itself (a chart): the same code paints it on the screen and on paper.
class Drawing {
public:
    virtual ~Drawing() = default;
    // Paints into `pixels`, a rectangle in the painter's device pixels, `pxPerMm` of them to
    // the millimetre.
    virtual void paint(QPainter& painter, const QRectF& pixels, double pxPerMm) const = 0;
};

struct DrawOp {
    QRectF rect;
    std::shared_ptr<const Drawing> drawing;
};

using PageOp = std::variant<TextOp, RectOp, LineOp, ImageOp, DrawOp>;

struct Page {
    std::vector<PageOp> ops;
};

struct Document {
    // Names the print job and the PDF file written when there is no printer.
    QString title;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    std::vector<Page> pages;

    // A4 in millimetres, turned for landscape.
    QSizeF paperSize() const {
        return orientation == QPageLayout::Portrait ? QSizeF(210, 297) : QSizeF(297, 210);
    }
};

} // namespace reports
