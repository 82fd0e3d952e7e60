// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/TableGrid.h"

#include "common/ui/ReportedAction.h"
#include "store/Field.h"

#include <QHeaderView>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace common {

namespace {

constexpr std::size_t kCachedRows = 2000;

// The widest text a field's display gives to a figure: an amount of twelve whole digits, a
// date, a number with every place, a code as long as its column. Names and descriptions are
// left to the width the screen gives their column.
QString widestFigure(const store::Field& f) {
    using K = store::FieldKind;
    switch (f.kind()) {
    case K::Date:
        return f.displayText(store::Value(QDate(2088, 12, 28)));
    case K::Float: {
        // A format without grouping shows as many whole digits as it has places ("##0.00").
        const QString format = f.displayFormat();
        const QString whole = format.section(u'.', 0, 0);
        const auto places = static_cast<int>(whole.count(u'#') + whole.count(u'0'));
        const int digits = format.isEmpty() || format.contains(u',') ? 12 : std::max(1, places);
        return f.displayText(store::Value(std::pow(10.0L, digits) - 0.01L));
    }
    case K::SmallInt:
        return f.displayText(store::Value(std::int64_t{32767}));
    case K::Integer:
    case K::AutoInc:
        return f.displayText(store::Value(std::int64_t{2147483647}));
    case K::Text:
        return f.size() <= 13 ? QString(f.size(), u'0') : QString();
    }
    return {};
}

} // namespace

TableModel::TableModel(store::Table& table, QStringList fields, QStringList titles, QObject* parent)
    : QAbstractTableModel(parent), table_(table), titles_(std::move(titles)) {
    for (const QString& name : fields) {
        const store::Field& f = table_.field(name);
        fields_.push_back(&f);
        columns_.push_back(f.index());
    }
}

void TableModel::reload() {
    beginResetModel();
    cache_.clear();
    rows_ = table_.isOpen() ? table_.recordCount() : 0;
    endResetModel();
}

int TableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

const std::vector<store::Value>& TableModel::row(int pos) const {
    if (const auto it = cache_.find(pos); it != cache_.end()) return it->second;
    if (cache_.size() >= kCachedRows) cache_.clear();
    std::vector<store::Value> values;
    if (table_.isOpen()) {
        const store::Table::Bookmark key = table_.keyAt(pos);
        if (key != 0) values = table_.storedRow(key);
    }
    return cache_.emplace(pos, std::move(values)).first->second;
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    const auto& values = row(index.row());
    const auto col = static_cast<std::size_t>(index.column());
    const auto at = static_cast<std::size_t>(columns_[col]);
    if (at >= values.size()) return QString();
    return fields_[col]->displayText(values[at]);
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < titles_.size())
        return titles_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

TableGrid::TableGrid(store::Table& table, ports::Dialogs& dialogs, const char* objectName,
                     const QStringList& fields, const QStringList& titles, QWidget* parent)
    : QTableView(parent), table_(table), dialogs_(dialogs),
      model_(new TableModel(table, fields, titles, this)) {
    setObjectName(QLatin1String(objectName));
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    // Uniform rows: the view never measures rows it does not paint.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setTabKeyNavigation(false);
    // Each column holds its title and the widest figure of its field; a screen may widen it.
    // The item's text margins, the grid line and a pixel for rounding.
    const int padding =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
    for (int c = 0; c < static_cast<int>(fields.size()); ++c) {
        const QString figure = widestFigure(table.field(fields[c]));
        // A name keeps at least the usual width, a figure takes what it needs.
        const int content = figure.isEmpty() ? horizontalHeader()->defaultSectionSize()
                                             : fontMetrics().horizontalAdvance(figure) + padding;
        setColumnWidth(c, std::max(horizontalHeader()->sectionSizeHint(c), content));
    }
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) { rowChosen(now); });
}

void TableGrid::reload() {
    syncing_ = true;
    model_->reload();
    syncing_ = false;
    showCurrent();
}

void TableGrid::showCurrent() {
    syncing_ = true;
    const int pos =
        table_.isOpen() && !table_.isEmpty() && table_.state() != store::Table::State::Insert
            ? table_.positionOfKey(table_.bookmark())
            : -1;
    if (pos >= 0) {
        const QModelIndex at = model_->index(pos, 0);
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
        scrollTo(at);
    } else {
        selectionModel()->clear();
    }
    syncing_ = false;
}

void TableGrid::rowChosen(const QModelIndex& index) {
    if (syncing_ || !index.isValid() || table_.isEditing()) return;
    const store::Table::Bookmark key = table_.keyAt(index.row());
    if (key != 0) runReported(dialogs_, [&] { table_.gotoBookmark(key); });
}

} // namespace common
