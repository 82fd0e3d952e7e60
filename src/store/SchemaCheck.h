// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Catalog.h"

#include <QString>

namespace store {

class Connection;

// Compares every row of a file's sqlite_master (type, name, table and SQL text) with what the
// catalogue creates for the table; anything missing, extra or different refuses the file with
// an EngineError naming what differs. `schema` is the file's name on the connection.
void checkExactSchema(Connection& conn, const QString& schema, const TableDef& def);

// SQL text with blanks collapsed and letters outside quotes in capitals, so that only a change
// of meaning counts as a difference.
QString normalizedSql(const QString& sql);

} // namespace store
