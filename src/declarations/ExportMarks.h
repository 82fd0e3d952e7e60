// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The mark the export run leaves on a declaration once its file has been written, so that a
// later look at the year can tell which months reached the authority's file.
#include <QDate>

#include <cstdint>
#include <map>

namespace store {
class Database;
}

namespace declarations {

// The months (1 to 12) of `year` whose export file was written for `agentId`, each with the
// day of its latest run.
std::map<int, QDate> exportedMonths(store::Database& db, int agentId, int year);

// Records that the export file of the declaration `year`/`month` of `agentId` was written on
// `day`; a later run replaces the day.
void recordExport(store::Database& db, int agentId, int year, int month, const QDate& day);

// Removes the mark of that declaration, inside the caller's transaction when one is open (the
// deletion of the declaration itself).
void forgetExport(store::Database& db, std::int64_t agentId, int year, int month);

} // namespace declarations
