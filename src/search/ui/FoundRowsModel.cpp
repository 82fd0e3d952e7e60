// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/ui/FoundRowsModel.h"

#include "store/EngineError.h"
#include "store/Field.h"
#include "store/Formats.h"

#include <QMetaObject>

namespace search::ui {

namespace {

// Pages beyond these are dropped: a few screens of rows either way of the one shown.
constexpr std::size_t kKeptPages = 32;

// The order of these captions is the order of the columns data() switches over; columnCount and
// headerData take their count from this array.
const char* const kTitles[] = {"Fecha",         "N° Comprobante", "Actividad", "Patente",
                               "Primera Parte", "Total Retenido", "Estado",    "Período"};
// Index of "Total Retenido" in kTitles; data() right-aligns only this column.
constexpr int kMoneyColumn = 5;

} // namespace

FoundRowsModel::FoundRowsModel(store::Database& db, const store::Field& money,
                               std::function<void(const QString&)> failed, QObject* parent)
    : QAbstractTableModel(parent), db_(db), money_(money), failed_(std::move(failed)) {}

// Drops every cached page along with the old keys, and clears pagesRead and the failure flag, so a
// failure in the new search is told again.
void FoundRowsModel::setFound(std::vector<std::int64_t> ids) {
    beginResetModel();
    ids_ = std::move(ids);
    pages_.clear();
    pagesRead_ = 0;
    failureTold_ = false;
    endResetModel();
}

void FoundRowsModel::appendFound(std::span<const std::int64_t> ids) {
    if (ids.empty()) return;
    const int first = static_cast<int>(ids_.size());
    // Example: with 100 keys held, first is 100 and 100 % 64 is 36, so page 1 (rows 64 to 127) was
    // read holding only 36 rows and is erased to be read whole; with 128 held, no page is short.
    beginInsertRows({}, first, first + static_cast<int>(ids.size()) - 1);
    // A page read while it was short would leave the new rows of it empty.
    if (first % kPageRows != 0) pages_.erase(first / kPageRows);
    ids_.insert(ids_.end(), ids.begin(), ids.end());
    endInsertRows();
}

// Out-of-range rows give 0, the value callers take as no operation.
std::int64_t FoundRowsModel::idAt(int row) const {
    return row >= 0 && row < static_cast<int>(ids_.size()) ? ids_[static_cast<std::size_t>(row)]
                                                           : 0;
}

int FoundRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

int FoundRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(std::size(kTitles));
}

// Finds the page of pos in the cache or reads it; for pos 130, page 2 starts at key 128 and the
// row sits at index 2 of it.
const Row* FoundRowsModel::row(int pos) const {
    if (pos < 0 || pos >= static_cast<int>(ids_.size())) return nullptr;
    const int page = pos / kPageRows;
    auto it = pages_.find(page);
    if (it == pages_.end()) {
        // Once 32 pages are held, the whole cache is cleared rather than one page evicted, which
        // bounds it to 2048 rows.
        if (pages_.size() >= kKeptPages) pages_.clear();
        const std::size_t first = static_cast<std::size_t>(page) * kPageRows;
        // The last page may be short: with 150 keys, page 2 reads keys 128 to 149, a count of 22.
        const std::size_t count = std::min<std::size_t>(kPageRows, ids_.size() - first);
        std::vector<Row> rows;
        try {
            rows = readRows(db_, std::span<const std::int64_t>(ids_).subspan(first, count));
        } catch (const store::EngineError& e) {
            // Told after the paint: a message box cannot open inside it.
            if (!failureTold_ && failed_) {
                failureTold_ = true;
                // Queued, so the callback runs from the event loop after the current call has
                // returned; failureTold_ keeps it to one per search.
                QMetaObject::invokeMethod(
                    const_cast<FoundRowsModel*>(this),
                    [f = failed_, text = e.message()] { f(text); }, Qt::QueuedConnection);
            }
        }
        // A failed read still stores its empty page and counts it, so its lines show empty until
        // the page is dropped.
        ++pagesRead_;
        it = pages_.emplace(page, std::move(rows)).first;
    }
    // A row deleted since the search leaves its line empty.
    const std::size_t at = static_cast<std::size_t>(pos % kPageRows);
    // readRows returns only rows that still exist, so after a missing key the rest shift back;
    // when the position test fails, a scan of the page by key finds the row.
    if (at < it->second.size() && it->second[at].id == ids_[static_cast<std::size_t>(pos)])
        return &it->second[at];
    for (const Row& r : it->second)
        if (r.id == ids_[static_cast<std::size_t>(pos)]) return &r;
    return nullptr;
}

QVariant FoundRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == kMoneyColumn ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                              : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    if (role != Qt::DisplayRole) return {};
    const Row* r = row(index.row());
    if (!r) return QString();
    switch (index.column()) {
    case 0:
        return store::formats::dateToText(r->date);
    case 1:
        return receiptText(r->receipt);
    case 2:
        return r->act;
    case 3:
        return r->plate;
    case 4:
        return r->firstParty;
    case kMoneyColumn:
        return money_.displayText(store::Value(r->totalWithheld));
    case 6:
        // Only the first word of the state is shown; the period has a column of its own.
        return stateText(r->state, std::nullopt).section(QLatin1Char(' '), 0, 0);
    case 7:
        return r->period ? periodText(*r->period) : QString();
    }
    return {};
}

QVariant FoundRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < static_cast<int>(std::size(kTitles)))
        return QString::fromUtf8(kTitles[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace search::ui
