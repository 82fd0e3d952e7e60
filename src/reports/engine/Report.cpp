// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/engine/Report.h"

#include "store/EngineError.h"
#include "store/Query.h"
#include "store/Table.h"

#include <algorithm>

namespace reports {

// A throwaway Document carrying only the orientation supplies the paper size. On A4 portrait this
// gives 210 − 2 × 10 = 190 mm.
double Report::pageWidth() const {
    const QSizeF paper = Document{QString(), orientation, {}}.paperSize();
    return paper.width() - 2 * kMargin;
}

// Data sets are matched by the address of the table, so binding the same table twice returns the
// first data set instead of adding a second one that would also have to be open before printing.
// Each data set sits behind a unique_ptr, so the returned reference stays valid as the vector
// grows.
DataSet& Report::bind(store::Table& table) {
    for (const auto& d : dataSets_)
        if (auto* t = dynamic_cast<TableData*>(d.get()); t && &t->table() == &table) return *t;
    dataSets_.push_back(std::make_unique<TableData>(table));
    return *dataSets_.back();
}

// Queries are matched by address as well, so `name` is used only on the first bind; a later call
// with another name returns the existing data set unchanged.
DataSet& Report::bind(store::Query& query, const QString& name) {
    for (const auto& d : dataSets_)
        if (auto* q = dynamic_cast<QueryData*>(d.get()); q && &q->query() == &query) return *q;
    dataSets_.push_back(std::make_unique<QueryData>(query, name));
    return *dataSets_.back();
}

// Calling this again replaces the band, and the unique_ptr destroys the previous one together with
// its items and children.
Band& Report::pageHeader(double height) {
    pageHeader_ =
        std::make_unique<Band>(QStringLiteral("PageHeader"), BandKind::PageHeader, height);
    return *pageHeader_;
}

Band& Report::pageFooter(double height) {
    pageFooter_ =
        std::make_unique<Band>(QStringLiteral("PageFooter"), BandKind::PageFooter, height);
    return *pageFooter_;
}

// The master data set decides how many times the detail band and the sub-details print: once for
// each of its rows.
Band& Report::detail(DataSet& master, double height) {
    master_ = &master;
    detail_ = std::make_unique<Band>(QStringLiteral("Detail"), BandKind::Detail, height);
    return *detail_;
}

// Sub-details accumulate in call order, and printSubDetails prints them in that same order.
SubDetail& Report::addSubDetail(QString name, DataSet& data, double height) {
    subDetails_.push_back(std::make_unique<SubDetail>(std::move(name), data, height));
    return *subDetails_.back();
}

Band& Report::summary(double height) {
    summary_ = std::make_unique<Band>(QStringLiteral("Summary"), BandKind::Summary, height);
    return *summary_;
}

// The order is page header, page footer, detail, then each sub-detail's header, body and footer,
// then the summary. Each band is followed by its chain of children. Absent bands are null and add
// nothing, because the loop stops on null.
std::vector<Band*> Report::allBands() const {
    std::vector<Band*> out;
    const auto addWithChildren = [&out](Band* b) {
        for (; b; b = b->child())
            out.push_back(b);
    };
    addWithChildren(pageHeader_.get());
    addWithChildren(pageFooter_.get());
    addWithChildren(detail_.get());
    for (const auto& s : subDetails_) {
        addWithChildren(s->header());
        addWithChildren(s.get());
        addWithChildren(s->footer());
    }
    addWithChildren(summary_.get());
    return out;
}

// The search follows allBands order, so with duplicate names the first match wins; it returns
// nullptr when no item matches.
Item* Report::findItem(const QString& name) const {
    for (Band* b : allBands())
        for (const auto& item : b->items())
            if (item->objectName() == name) return item.get();
    return nullptr;
}

// One run of the report over its data: bands placed top to bottom, a new page when the next
// band does not fit above the page footer.
class Layouter {
public:
    // The footer is arranged and the sums are collected once, here, before any page exists. The
    // sums are reset so that a second layout of the same report does not start from the previous
    // totals.
    Layouter(Report& report, const QDate& today) : r_(report) {
        doc_.title = report.title;
        doc_.orientation = report.orientation;
        context_.today = today;
        const QSizeF paper = doc_.paperSize();
        width_ = paper.width() - 2 * Report::kMargin;
        paperBottom_ = paper.height() - Report::kMargin;
        // The page footer's room is what it needs as laid out, wrapped sentences included.
        footerHeight_ = report.pageFooter_ ? arrange(*report.pageFooter_).height : 0;
        for (Band* b : report.allBands())
            for (const auto& item : b->items())
                if (auto* sum = dynamic_cast<SumText*>(item.get())) {
                    sum->reset();
                    sums_.push_back(sum);
                }
    }

    // Every bound data set is checked before anything is laid out, so a closed one throws without
    // producing a partial document.
    Document run() {
        for (const auto& d : r_.dataSets_)
            if (!d->isOpen())
                throw store::EngineError(
                    QStringLiteral("No se puede imprimir %1: %2 no está abierta.")
                        .arg(r_.title.isEmpty() ? r_.objectName() : r_.title, d->name()));
        startPage();
        if (r_.master_) {
            DataSet& master = *r_.master_;
            // The master's row is saved and restored on both the normal and the exception path, so
            // the caller's current row survives the layout.
            master.savePosition();
            try {
                for (master.first(); !master.eof(); master.next()) {
                    printWithChildren(*r_.detail_);
                    printSubDetails();
                }
            } catch (...) {
                master.restorePosition();
                throw;
            }
            master.restorePosition();
        } else {
            printSubDetails();
        }
        // The summary follows the last row. finishPage then places the footer on the final page,
        // which startPage already opened even when there were no rows.
        if (r_.summary_) printWithChildren(*r_.summary_);
        finishPage();
        return std::move(doc_);
    }

private:
    struct Arranged {
        double height = 0;
        std::vector<QRectF> rects; // one per item, in band coordinates
    };

    // Each sub-detail's data set is walked from its first row every time this runs, so under a
    // master it is walked once per master row.
    void printSubDetails() {
        for (const auto& sub : r_.subDetails_) {
            if (sub->header()) printWithChildren(*sub->header());
            DataSet& data = sub->data();
            for (data.first(); !data.eof(); data.next())
                printWithChildren(*sub);
            if (sub->footer()) printWithChildren(*sub->footer());
        }
    }

    void printWithChildren(Band& band) {
        for (Band* b = &band; b; b = b->child())
            print(*b);
    }

    // Page numbers count from 1: the first page's number is the size after the emplace. bodyTop_
    // marks where the header ended, so print can tell whether the page has body bands yet.
    void startPage() {
        doc_.pages.emplace_back();
        context_.pageNumber = static_cast<int>(doc_.pages.size());
        y_ = Report::kMargin;
        if (r_.pageHeader_) printWithChildren(*r_.pageHeader_);
        bodyTop_ = y_;
    }

    // The footer is placed so that it ends at the bottom margin. For example, on A4 portrait
    // paperBottom_ is 297 − 10 = 287, and a 15 mm footer starts at y_ = 272.
    void finishPage() {
        if (!r_.pageFooter_) return;
        y_ = paperBottom_ - footerHeight_;
        printWithChildren(*r_.pageFooter_);
    }

    // beforePrint may clear the flag to skip the band for this row. A skipped band takes no room
    // and adds nothing to the sums.
    void print(Band& band) {
        bool printBand = true;
        if (band.beforePrint) band.beforePrint(band, printBand);
        if (!printBand) return;
        const Arranged a = arrange(band);
        // Page bands never cause a page break. startPage and finishPage print them through this
        // function, so a break here would recurse. As an example of a break, with y_ = 270, a 10
        // mm band, paperBottom_ 287 and footer 15: 280 > 272, so a new page starts.
        const bool pageBand =
            band.kind() == BandKind::PageHeader || band.kind() == BandKind::PageFooter;
        // A band taller than a whole page is printed where it starts rather than forever
        // pushed to the next page.
        if (!pageBand && y_ + a.height > paperBottom_ - footerHeight_ && y_ > bodyTop_) {
            finishPage();
            startPage();
        }
        place(band, a);
        y_ += a.height;
        // Each sum whose over() is this band adds once, after the band is placed, so it counts
        // only the rows that were actually printed.
        for (SumText* sum : sums_)
            if (&sum->over() == &band) sum->add();
    }

    // Where each item goes for the current row: stretching items grow to their text, the items
    // below them move down, and the frames and lines beside them grow along.
    Arranged arrange(const Band& band) const {
        // Tolerance in millimetres, so that an item whose top touches another's bottom still
        // counts as below it.
        constexpr double eps = 0.01;
        const auto& items = band.items();
        Arranged a;
        std::vector<double> growth(items.size(), 0);
        for (std::size_t i = 0; i < items.size(); ++i) {
            a.rects.push_back(items[i]->rect);
            if (items[i]->stretch)
                growth[i] =
                    std::max(0.0, items[i]->neededHeight(context_) - items[i]->rect.height());
        }
        // An item moves down by the most that the growing items above it push it, and a
        // growing item pushes by its own growth plus what pushed it: stacked items that both
        // grow add up, side by side they do not.
        std::vector<std::size_t> byTop(items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            byTop[i] = i;
        // The stable sort by top means that an item's shift is final before any item below it
        // reads it.
        std::stable_sort(byTop.begin(), byTop.end(), [&](std::size_t x, std::size_t y) {
            return items[x]->rect.top() < items[y]->rect.top();
        });
        std::vector<double> shift(items.size(), 0);
        // Example: A (top 0, bottom 5) grows 3, and B (top 5, bottom 10) grows 2, so B shifts by
        // 3. C at top 10 then shifts by max(0 + 3, 3 + 2) = 5. If A and D side by side grew 3 and
        // 4, C would shift by 4.
        for (const std::size_t j : byTop)
            for (std::size_t i = 0; i < items.size(); ++i)
                if (growth[i] > 0 && i != j &&
                    items[j]->rect.top() >= items[i]->rect.bottom() - eps)
                    shift[j] = std::max(shift[j], shift[i] + growth[i]);
        double most = 0;
        for (std::size_t j = 0; j < items.size(); ++j)
            a.rects[j].moveTop(items[j]->rect.top() + shift[j]);
        // Items starting below the grown item have already moved. A non-text item that spans the
        // grown item from top to bottom, such as a frame or line, grows with it. Any other
        // overlapping item keeps its size.
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (growth[i] <= 0) continue;
            const QRectF grown = items[i]->rect;
            most = std::max(most, shift[i] + growth[i]);
            for (std::size_t j = 0; j < items.size(); ++j) {
                const QRectF& r = items[j]->rect;
                if (j == i) {
                    a.rects[j].setHeight(r.height() + growth[i]);
                } else if (r.top() >= grown.bottom() - eps) {
                    // Moved with the others above.
                } else if (!dynamic_cast<const TextItem*>(items[j].get()) &&
                           r.top() <= grown.top() + eps && r.bottom() >= grown.bottom() - eps) {
                    a.rects[j].setHeight(std::max(a.rects[j].height(), r.height() + growth[i]));
                }
            }
        }
        // The band grows by the largest push any item causes; a 10 mm band whose items push by at
        // most 5 mm becomes 15 mm.
        a.height = band.height + most;
        return a;
    }

    // Rects are in band coordinates; origin moves them to the left margin and the current y_.
    void place(const Band& band, const Arranged& a) {
        Page& page = doc_.pages.back();
        const QPointF origin(Report::kMargin, y_);
        if (band.frame) page.ops.push_back(RectOp{QRectF(origin, QSizeF(width_, a.height)), {}});
        // Boxes and lines first, so that text on a grey box stays readable.
        for (const bool text : {false, true})
            for (std::size_t i = 0; i < band.items().size(); ++i) {
                const Item& item = *band.items()[i];
                if ((dynamic_cast<const TextItem*>(&item) != nullptr) == text)
                    item.emitOps(context_, a.rects[i].translated(origin), page);
            }
    }

    Report& r_;
    Document doc_;
    LayoutContext context_;
    std::vector<SumText*> sums_;
    double width_ = 0;
    double paperBottom_ = 0;
    double footerHeight_ = 0;
    // Top of the next band, in millimetres from the paper's top edge.
    double y_ = 0;
    double bodyTop_ = 0;
};

// Each call builds a fresh Layouter, so every layout rereads the data and produces a new Document.
Document Report::layout(const QDate& today) {
    return Layouter(*this, today).run();
}

} // namespace reports
