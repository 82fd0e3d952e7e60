// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Table.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <unordered_map>
#include <vector>

namespace ports {
class Dialogs;
}

namespace common {

// The rows of a table's view as a grid model. Only the rows the grid asks for are read, by
// their keys, without moving the table's cursor: a view of any size opens at once.
class TableModel : public QAbstractTableModel {
public:
    // `fields` are stored columns of `table`, shown with their display formats.
    TableModel(store::Table& table, QStringList fields, QStringList titles,
               QObject* parent = nullptr);

    // The table's view changed (filter, refresh, a posted row): every row is read again.
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const std::vector<store::Value>& row(int pos) const;

    store::Table& table_;
    QStringList titles_;
    std::vector<int> columns_; // column index of each shown field
    std::vector<const store::Field*> fields_;
    int rows_ = 0;
    // The rows read since the last reload, by position; dropped when it grows past a few
    // screens, so memory stays bounded however far the grid scrolls.
    mutable std::unordered_map<int, std::vector<store::Value>> cache_;
};

// A read-only grid that selects one whole row over a table's view: choosing a row moves the
// table's cursor to it, and `showCurrent` selects the row the table stands on.
class TableGrid : public QTableView {
public:
    TableGrid(store::Table& table, ports::Dialogs& dialogs, const char* objectName,
              const QStringList& fields, const QStringList& titles, QWidget* parent);

    // Reads the view again and selects the table's current row.
    void reload();
    // Selects the row the table stands on.
    void showCurrent();
    TableModel& rows() { return *model_; }

private:
    void rowChosen(const QModelIndex& index);

    store::Table& table_;
    ports::Dialogs& dialogs_;
    TableModel* model_;
    bool syncing_ = false;
};

} // namespace common
