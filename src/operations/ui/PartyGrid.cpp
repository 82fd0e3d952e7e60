// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/ui/PartyGrid.h"

#include <QHeaderView>

#include <algorithm>

namespace operations::ui {

namespace {

// Fields of the party table in column order. Their count sets the column count, and reload reads
// each cell by these names, so the header labels in the constructor must stay in the same order.
const char* const kFields[] = {"Razon_social",   "tipo_doc_look",  "Cuit_doc",     "Domicilio",
                               "Localidad_look", "Provincia_look", "Cod_post_look"};

} // namespace

PartyGrid::PartyGrid(const QString& nameTitle, QWidget* parent)
    : QTableWidget(0, static_cast<int>(std::size(kFields)), parent) {
    setObjectName(QStringLiteral("DBGrid1"));
    setHorizontalHeaderLabels({nameTitle, QStringLiteral("Tipo Doc."), QStringLiteral("N° Doc."),
                               QStringLiteral("Domicilio"), QStringLiteral("Localidad"),
                               QStringLiteral("Provincia"), QStringLiteral("Código Postal")});
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    // Tab leaves the list for the next control, as on the rest of the screen.
    setTabKeyNavigation(false);
    setColumnWidth(0, 220);
    setColumnWidth(1, 70);
    setColumnWidth(3, 180);
    // currentCellChanged passes the new row first, and the lambda ignores the rest. The signal
    // also fires while reload rebuilds the rows, which is why rowChosen checks reloading_.
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row) { rowChosen(row); });
}

void PartyGrid::reload(store::Table& parties) {
    table_ = &parties;
    // Emptying and refilling the grid moves its current cell, and that would move the table's
    // cursor. reloading_ keeps rowChosen silent until the list is rebuilt.
    reloading_ = true;
    setRowCount(0);
    rows_.clear();
    // While the table is in edit state its cursor is left alone, so the grid stays empty. A closed
    // table also gives an empty grid.
    if (parties.isOpen() && !parties.isEditing()) {
        // The walk moves the cursor, so the row the table was on is kept and returned to
        // afterwards. Its row is then selected: with three parties and the cursor on the second,
        // row 1 becomes current.
        const store::Table::Bookmark current = parties.bookmark();
        for (parties.first(); !parties.eof(); parties.next()) {
            // rows_ index and grid row are kept equal, which lets rowChosen turn a row back into
            // its bookmark.
            const int row = static_cast<int>(rows_.size());
            rows_.push_back(parties.bookmark());
            setRowCount(row + 1);
            for (int col = 0; col < static_cast<int>(std::size(kFields)); ++col)
                setItem(
                    row, col,
                    new QTableWidgetItem(parties.field(QLatin1String(kFields[col])).displayText()));
        }
        parties.gotoBookmark(current);
        const auto it = std::find(rows_.begin(), rows_.end(), current);
        // If the saved row is not among the listed ones, for example on an empty table, no cell is
        // made current.
        if (it != rows_.end()) setCurrentCell(static_cast<int>(it - rows_.begin()), 0);
    }
    reloading_ = false;
}

void PartyGrid::rowChosen(int row) {
    // -1 comes when the current cell is cleared. Rows past rows_ and a grid never reloaded are
    // also ignored.
    if (reloading_ || !table_ || row < 0 || row >= static_cast<int>(rows_.size())) return;
    // While the table is in edit state its cursor is not moved, so choosing a row never leaves the
    // row being edited.
    if (!table_->isEditing()) table_->gotoBookmark(rows_[static_cast<std::size_t>(row)]);
}

} // namespace operations::ui
