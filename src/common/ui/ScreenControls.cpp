// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/ScreenControls.h"

#include "common/ui/FieldLinks.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

namespace common {

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text,
                        const QString& hint) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    // A push button in a dialog that is auto-default becomes the default when it takes focus, and
    // Enter then presses it; with this off, Enter is left free for moving between controls.
    b->setAutoDefault(false);
    return b;
}

QTableWidget* makeRecordGrid(QWidget* parent, const char* name, const QStringList& titles) {
    auto* grid = new QTableWidget(0, static_cast<int>(titles.size()), parent);
    grid->setObjectName(QLatin1String(name));
    grid->setHorizontalHeaderLabels(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    return grid;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    return edit;
}

QLineEdit* makeUpperCaseEdit(QWidget* parent, const char* name, int maxLength) {
    QLineEdit* edit = makeEdit(parent, name, maxLength);
    // The validator is a child of the edit, so it is destroyed with it.
    edit->setValidator(new UpperCaseValidator(edit));
    return edit;
}

QLineEdit* makePostalCodeEdit(QWidget* parent, const char* name) {
    QLineEdit* edit = makeEdit(parent, name, 4);
    edit->setValidator(new DigitsValidator(4, edit));
    return edit;
}

void fillPickList(QComboBox& combo, const QStringList& entries) {
    // Clearing first makes a second call replace the entries rather than add to them.
    combo.clear();
    // A combo has a line edit only while editable, and makePickList's lineEdit() calls rely on
    // this line having run.
    combo.setEditable(true);
    // A typed value is stored as typed, never added to the list.
    combo.setInsertPolicy(QComboBox::NoInsert);
    combo.addItems(entries);
    // What is typed completes from the list, whatever the letter case typed.
    auto* completer = new QCompleter(combo.model(), &combo);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    combo.setCompleter(completer);
    combo.setMaxVisibleItems(16);
}

QComboBox* makePickList(QWidget* parent, const char* name, const QStringList& entries) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    fillPickList(*combo, entries);
    combo->lineEdit()->setMaxLength(30);
    // Typed in capitals, as every name and address is.
    combo->lineEdit()->setValidator(new UpperCaseValidator(combo->lineEdit()));
    return combo;
}

void addLabelledRow(QGridLayout& grid, QWidget* parent, const char* label, QWidget* control) {
    // The row comes from the grid's current row count, so each call lands below the rows placed by
    // earlier calls.
    const int row = grid.rowCount();
    // Read as UTF-8 so that accented label text survives; with the buddy set, the label's shortcut
    // letter gives focus to the control.
    auto* l = new QLabel(QString::fromUtf8(label), parent);
    l->setBuddy(control);
    grid.addWidget(l, row, 0);
    grid.addWidget(control, row, 1);
}

void fitColumns(QTableWidget& grid, std::initializer_list<int> minimumWidths) {
    QHeaderView& header = *grid.horizontalHeader();
    header.setStretchLastSection(true);
    int total = 0;
    int column = 0;
    for (const int minimum : minimumWidths) {
        // Minimum widths beyond the grid's last column are ignored.
        if (column >= grid.columnCount()) break;
        // Example: minimums {80, 120} over three columns whose titles hint 60, 150 and 70 give
        // widths 80 and 150, the third keeps its own width, and the total is 300.
        const int width = std::max(minimum, header.sectionSizeHint(column));
        grid.setColumnWidth(column, width);
        total += width;
        ++column;
    }
    // Columns without a given minimum are not resized, only counted at their title's width.
    for (; column < grid.columnCount(); ++column)
        total += header.sectionSizeHint(column);
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The frame on both sides and a vertical scroll bar's width are added, so a grid full of rows
    // still shows every column.
    grid.setMinimumWidth(total + 2 * grid.frameWidth() +
                         grid.verticalScrollBar()->sizeHint().width());
}

} // namespace common
