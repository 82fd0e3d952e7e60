// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace common {

// The controls the screens are made of, named as the screens' code refers to them.

// A button that Enter never presses by default (Enter moves between controls).
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text,
                        const QString& hint);
// A read-only grid that selects one whole row, with these column titles and no row headers.
QTableWidget* makeRecordGrid(QWidget* parent, const char* name, const QStringList& titles);
QLineEdit* makeEdit(QWidget* parent, const char* name, int maxLength);
// Typed text becomes upper case.
QLineEdit* makeUpperCaseEdit(QWidget* parent, const char* name, int maxLength);
// At most four digits.
QLineEdit* makePostalCodeEdit(QWidget* parent, const char* name);
// Fills an editable drop-down with a pick list; a typed value that is not listed is kept.
void fillPickList(QComboBox& combo, const QStringList& entries);
// An editable drop-down over a pick list; at most 30 characters typed.
QComboBox* makePickList(QWidget* parent, const char* name, const QStringList& entries);
// A new last row of `grid`: the label, whose shortcut goes to `control`, then the control.
void addLabelledRow(QGridLayout& grid, QWidget* parent, const char* label, QWidget* control);

// Sizes the columns of a read-only grid: each at least its given width and never narrower than
// its title; the grid is made wide enough for all of them and a vertical scroll bar, so that
// no title is cut and no horizontal scroll bar shows.
void fitColumns(QTableWidget& grid, std::initializer_list<int> minimumWidths);

} // namespace common
