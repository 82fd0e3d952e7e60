// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/OperationSearch.h"

#include <QAbstractTableModel>

#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

namespace store {
class Database;
class Field;
} // namespace store

namespace search::ui {

// The operations a search found, as a grid model. It holds only their keys; the rows the grid
// paints are read a page at a time, and only a few pages are kept, so a search of any size
// shows at once and memory stays flat however far the grid scrolls.
class FoundRowsModel : public QAbstractTableModel {
public:
    // `money` shows the total withheld as the operations register shows it. A failure to read
    // a page goes to `failed` once, after the paint that met it.
    FoundRowsModel(store::Database& db, const store::Field& money,
                   std::function<void(const QString&)> failed, QObject* parent = nullptr);

    void setFound(std::vector<std::int64_t> ids);
    // More keys of the same search, after those held.
    void appendFound(std::span<const std::int64_t> ids);
    const std::vector<std::int64_t>& ids() const { return ids_; }
    // The key of the operation on that row; 0 for none.
    std::int64_t idAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // How many pages have been read since the last search; tests check the grid reads only
    // what it shows.
    int pagesRead() const { return pagesRead_; }

    static constexpr int kPageRows = 64;

private:
    const Row* row(int pos) const;

    store::Database& db_;
    const store::Field& money_;
    std::function<void(const QString&)> failed_;
    std::vector<std::int64_t> ids_;
    mutable std::unordered_map<int, std::vector<Row>> pages_;
    mutable int pagesRead_ = 0;
    mutable bool failureTold_ = false;
};

} // namespace search::ui
