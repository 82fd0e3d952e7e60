// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace store {

class Connection;

// The whole check of a table file in time linear in its size, for files from outside (a
// restored archive, a reference update). The engine's integrity_check looks every row up in
// each index, which for a decade of operations costs seconds; this proves the same:
//  - the engine's quick_check passes (pages, b-trees, records, NOT NULL and CHECK);
//  - every index holds exactly the rows of its table: the same count and the same
//    fingerprint of (indexed columns, rowid), read once through the table and once through
//    each index;
//  - no unique index holds two entries with the same key.
// An index the fingerprint cannot cover (partial, or on an expression) is left to the
// engine's integrity_check. Returns an empty text when sound, else what is wrong. `table` is
// the one table of the connection's main file.
QString tableFileProblem(Connection& conn, const QString& table);

} // namespace store
