#pragma once

#include "store/Catalog.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace store {

class Database;

// Replaces every row of a table by the rows of a CSV text (header = column names; "."
// decimals; dates dd/mm/yyyy; empty field = null) in one transaction. A bad row is refused
// with its line number and the table is left as it was.
// The rows are read from the device one at a time, so a file of any size fits in memory.
void importCsv(Database& db, const TableDef& def, QIODevice& csv);
void importCsv(Database& db, const TableDef& def, const QByteArray& csv);
// The table's rows in the same format, in the order they were stored.
QByteArray exportCsv(Database& db, const TableDef& def);

// The reference data shipped with the program, one CSV per table.
QByteArray shippedCsv(const TableDef& def);

} // namespace store
