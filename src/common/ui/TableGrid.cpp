#include "common/ui/TableGrid.h"

#include "common/ui/ReportedAction.h"
#include "store/Field.h"

#include <QHeaderView>

namespace common {

namespace {
constexpr std::size_t kCachedRows = 2000;
}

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
