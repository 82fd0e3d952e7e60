// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace store {

// Creates the eighteen table files of a new database in `directory` from the shipped
// reference data. The database is built in a sibling staging folder and renamed into place
// in one step, so `directory` either does not exist or holds the whole database; a staging
// folder left by a killed run is removed at the next attempt. `directory` must not exist or
// be empty.
void initDatabase(const QString& directory);

// Where initDatabase builds the database for `directory` before moving it into place.
QString initStagingPath(const QString& directory);

} // namespace store
