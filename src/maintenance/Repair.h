// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Catalog.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace maintenance {

// The tables a repair goes through, in its order; the brands-and-models table is not among
// them.
const QStringList& repairOrder();

// The folder of saved copies in the database directory ("Back", found in any letter case),
// created when missing. Throws ArchiveError when it cannot be created.
QString savedCopiesDirectory(const QString& databaseDir);

// What the whole check found in the table file of `def`: empty when it is sound. A sound file
// is proved so in time linear in its size; the engine's integrity check lists what is wrong in
// one that is not. Throws ArchiveError only when the check cannot run (a missing file, another
// key, not a table).
QStringList verifyTableFile(const QString& path, const store::TableDef& def);

// What the repair of one table did.
struct TableRepair {
    QString table;        // as the repair order names it
    bool checked = false; // the integrity check ran
    QStringList problems; // what it found
    bool repaired = false;
    // The file opened but its table's structure could not be read.
    bool structureUnreadable = false;
    std::int64_t rowsSaved = 0;
    std::int64_t rowsLost = 0;
    // False when the damaged file could not tell how many rows it held: rowsLost then counts
    // the row ids searched in vain, which says nothing of the rows lost.
    bool lostKnown = true;
    QString failure; // why it was not repaired, for the user

    // One line for the office and the help desk.
    QString summary() const;
};

// Verifies and rebuilds one table: copies its file to "<saved copies>/<table>.db", builds a
// new file beside it with the catalogue's schema and indexes and every row that can still be
// read, checks it and renames it over the old one. Never throws for the table's own faults:
// they are reported in the result and the old file stays as it was.
TableRepair repairTable(const QString& databaseDir, const QString& table);

// Removes what a repair killed half way left in the directory.
void removeRepairLeftovers(const QString& databaseDir);

} // namespace maintenance
