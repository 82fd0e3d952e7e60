// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Table.h"

#include <QTableWidget>

#include <vector>

namespace operations::ui {

// The read-only list of an operation's parties, whole rows selected; choosing a row moves the
// party table to it.
class PartyGrid : public QTableWidget {
public:
    // `nameTitle` heads the first column.
    PartyGrid(const QString& nameTitle, QWidget* parent);

    // Lists the rows of `parties` and selects its current row.
    void reload(store::Table& parties);

private:
    void rowChosen(int row);

    store::Table* table_ = nullptr;
    std::vector<store::Table::Bookmark> rows_;
    bool reloading_ = false;
};

} // namespace operations::ui
