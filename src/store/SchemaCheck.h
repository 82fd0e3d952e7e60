// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Catalog.h"

#include <QString>

namespace store {

class Connection;

// The layout version a file states in its header; `schema` is its name on the connection.
int fileVersion(Connection& conn, const QString& schema);

// Compares every row of a file's sqlite_master (type, name, table and SQL text) with what the
// catalogue creates for the table at the version the file states; anything missing, extra or
// different refuses the file with an EngineError naming what differs, and so does a version
// this program does not know. Returns the file's version. `schema` is the file's name on the
// connection.
int checkExactSchema(Connection& conn, const QString& schema, const TableDef& def);

// Creates in the main database of `conn` (an empty file) everything the table's file holds at
// its newest version, and states that version; inside the caller's transaction, if any.
void createTableSchema(Connection& conn, const TableDef& def);

// SQL text with blanks collapsed and letters outside quotes in capitals, so that only a change
// of meaning counts as a difference.
QString normalizedSql(const QString& sql);

} // namespace store
