// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Catalog.h"
#include "store/Value.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <vector>

namespace store {

class Database;

// One row of a CSV file, converted, as a check sees it before it is written.
class ImportedRow {
public:
    ImportedRow(const std::vector<const ColumnDef*>& columns, const std::vector<Value>& values)
        : columns_(columns), values_(values) {}
    // The value of a column of the catalogue; null when the file does not have it.
    Value value(const QString& column) const;

private:
    const std::vector<const ColumnDef*>& columns_;
    const std::vector<Value>& values_;
};
// A rule on whole rows that the caller adds to an import: it throws EngineError saying what
// is wrong, and the import refuses the row with its line number.
using RowCheck = std::function<void(const ImportedRow&)>;

// Replaces every row of a table by the rows of a CSV text (header = column names; "."
// decimals; dates dd/mm/yyyy; empty field = null) in one transaction. A bad row is refused
// with its line number and the table is left as it was.
// The rows are read from the device one at a time, so a file of any size fits in memory.
void importCsv(Database& db, const TableDef& def, QIODevice& csv, const RowCheck& check = {});
void importCsv(Database& db, const TableDef& def, const QByteArray& csv,
               const RowCheck& check = {});
// The table's rows in the same format, in the order they were stored.
QByteArray exportCsv(Database& db, const TableDef& def);

// The reference data shipped with the program, one CSV per table.
QByteArray shippedCsv(const TableDef& def);

} // namespace store
