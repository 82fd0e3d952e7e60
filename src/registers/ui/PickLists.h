#pragma once

#include <QStringList>

class QComboBox;

namespace registers::ui {

// The pick lists of the address fields: the entries in alphabetical order, then one empty
// entry. The entries are kept exactly as listed ("SAN JUAN " keeps its blank).
const QStringList& provincias();
const QStringList& localidades();

// Fills an editable drop-down with a pick list; a typed value that is not listed is kept.
void fillPickList(QComboBox& combo, const QStringList& entries);

} // namespace registers::ui
