// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Catalog.h"

#include <QString>

namespace store {

class Connection;

// The page size every table file is made with (the cipher's version-3 pages).
inline constexpr int kTablePageSize = 1024;

// What a table file must be besides sound pages and the catalogue's schema, as our own files
// are made: text in UTF-8 (the engine refuses to attach a file of another encoding), the
// rollback journal rather than WAL, our page size, no auto-vacuum and no bytes past its last
// page. `conn` has the file at `path` as its main database. Returns an empty text when it
// holds, else the reason, worded to follow "Archivo X: ".
QString fileSettingsProblem(Connection& conn, const QString& path);

// A condition true for a row of `def` that holds a value its column cannot: a stored type
// other than the column's kind (text where a number goes, a number where a date goes), a date
// that is not a calendar date, an infinite number, or a value outside the column's CHECK.
// A file opened read-only does not enforce its CHECK constraints, so they are read here.
QString badRowCondition(const TableDef& def);

// The first row of the main database's `def` table that meets badRowCondition, named with
// its column; empty when none does.
QString rowValuesProblem(Connection& conn, const TableDef& def);

} // namespace store
