// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/engine/Document.h"

#include <QDate>
#include <QImage>
#include <QRectF>
#include <QString>

namespace reports {

class Band;
class DataSet;

// What items see while a band is laid out.
struct LayoutContext {
    int pageNumber = 1;
    QDate today;
};

// A printable item, placed in millimetres from its band's top-left corner.
class Item {
    QString name_;

public:
    Item(QString name, QRectF rect) : name_(std::move(name)), rect(rect) {}
    virtual ~Item() = default;
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    const QString& objectName() const { return name_; }
    // The height needed for the current row; only items that stretch ask for more than
    // their rectangle.
    virtual double neededHeight(const LayoutContext&) const { return rect.height(); }
    // Adds the item's drawing, placed at `at` (paper millimetres), to the page.
    virtual void emitOps(const LayoutContext& context, const QRectF& at, Page& page) const = 0;

    QRectF rect;
    // Grows downward to show all of its lines; items below it move down with it.
    bool stretch = false;
};

// What a text wider than its box does.
enum class Overflow {
    // Printed whole in a smaller font, down to kSmallestPointSize: figures (amounts, dates,
    // numbers, codes) and fixed sentences never lose a character, since a cut figure reads as
    // another amount.
    Shrink,
    // Cut with "…" at its end: free text (names, addresses) where its band cannot grow.
    Elide,
};

// The least a shrunk text is printed at; a layout leaves figures room enough at this size.
inline constexpr double kSmallestPointSize = 6;

class TextItem : public Item {
public:
    using Item::Item;
    virtual QString text(const LayoutContext& context) const = 0;
    double neededHeight(const LayoutContext& context) const override;
    void emitOps(const LayoutContext& context, const QRectF& at, Page& page) const override;

    TextStyle style;
    // Breaks the text into lines at blanks to fit the width.
    bool wordWrap = false;
    Overflow overflow = Overflow::Shrink;
};

// Fixed text whose caption the program may replace before printing.
class Label : public TextItem {
public:
    Label(QString name, QRectF rect, QString caption)
        : TextItem(std::move(name), rect), caption_(std::move(caption)) {}
    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption) { caption_ = caption; }
    QString text(const LayoutContext&) const override { return caption_; }

private:
    QString caption_;
};

// A field of the current row of a data set, through a numeric mask when one is given
// ("$ #,##0.00", "##0.00%"); an empty value prints nothing.
class DataText : public TextItem {
public:
    DataText(QString name, QRectF rect, DataSet& data, QString field, QString mask = {})
        : TextItem(std::move(name), rect), data_(data), field_(std::move(field)),
          mask_(std::move(mask)) {}
    QString text(const LayoutContext&) const override;
    DataSet& data() const { return data_; }
    const QString& field() const { return field_; }

private:
    DataSet& data_;
    QString field_;
    QString mask_;
};

// The sum of a field over the rows a band printed, SUM(data.FIELD) over that band. It adds
// up over the whole run and is not reset after it prints.
class SumText : public TextItem {
public:
    SumText(QString name, QRectF rect, DataSet& data, QString field, const Band& over, QString mask)
        : TextItem(std::move(name), rect), data_(data), field_(std::move(field)), over_(over),
          mask_(std::move(mask)) {}
    QString text(const LayoutContext&) const override;
    const Band& over() const { return over_; }
    void reset() { total_ = 0; }
    void add();
    long double total() const { return total_; }

private:
    DataSet& data_;
    QString field_;
    const Band& over_;
    QString mask_;
    long double total_ = 0;
};

// The page number or today's date ("dd/mm/yyyy"), after an optional fixed text.
class SystemText : public TextItem {
public:
    enum class What { PageNumber, Date };
    SystemText(QString name, QRectF rect, What what, QString prefix = {})
        : TextItem(std::move(name), rect), what_(what), prefix_(std::move(prefix)) {}
    QString text(const LayoutContext& context) const override;

private:
    What what_;
    QString prefix_;
};

// A rectangle: a frame, a filled box (grey behind titles), or both.
class Shape : public Item {
public:
    Shape(QString name, QRectF rect, QColor fill = {}, double pen = 0.2)
        : Item(std::move(name), rect), fill(fill), pen(pen) {}
    void emitOps(const LayoutContext&, const QRectF& at, Page& page) const override;

    QColor fill;
    double pen;
};

// A straight line along the top edge of its rectangle (horizontal) or its left edge
// (vertical, when the rectangle is narrower than it is high).
class Line : public Item {
public:
    Line(QString name, QRectF rect, double pen = 0.2) : Item(std::move(name), rect), pen(pen) {}
    void emitOps(const LayoutContext&, const QRectF& at, Page& page) const override;

    double pen;
};

class Picture : public Item {
public:
    Picture(QString name, QRectF rect, QImage image)
        : Item(std::move(name), rect), image(std::move(image)) {}
    void emitOps(const LayoutContext&, const QRectF& at, Page& page) const override;

    QImage image;
};

} // namespace reports
