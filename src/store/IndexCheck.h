// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Catalog.h"

#include <QString>

namespace store {

class Connection;

// The whole check of a table file in time linear in its size, for files from outside (a
// restored archive, a reference update). The engine's integrity_check looks every row up in
// each index, which for a decade of operations costs seconds; this proves the same:
//  - the engine's quick_check passes (pages, b-trees, records, NOT NULL);
//  - every index holds exactly the rows of its table: the same count and the same
//    fingerprint of (indexed columns, rowid), read once through the table and once through
//    each index;
//  - no unique index holds two entries with the same key;
//  - every value is of its column's kind and within its CHECK, which a file opened read-only
//    does not enforce (counted in the same pass over the table).
// An index the fingerprint cannot cover (partial, or on an expression) is left to the
// engine's integrity_check. `def` is the one table of the connection's main file.
struct TableFileProblem {
    enum class Kind { None, Damaged, Values };
    Kind kind = Kind::None;
    QString detail; // what is wrong: the engine's words, or the row and field for Values
    bool sound() const { return kind == Kind::None; }
};
TableFileProblem tableFileProblem(Connection& conn, const TableDef& def);

} // namespace store
