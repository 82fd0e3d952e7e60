// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "maintenance/Backup.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace maintenance {

// What a restore would put in the database directory.
struct RestorePlan {
    QStringList files;       // the archive's entries, in its order
    std::uint64_t bytes = 0; // their total size
};

// Limits of an archive that a restore accepts.
inline constexpr std::uint64_t kMaxRestoreBytes = 4ull << 30;
inline constexpr std::uint64_t kMaxEntries = 1000;

// Opens the archive and checks its directory without extracting anything: exactly the
// eighteen table files, each once, named by store::tableOfFileName (a journal, a name with a
// folder, "..", a link, a letter beyond ASCII or any other file refuses the archive), and
// sizes within limits. Throws ArchiveError naming the first fault.
RestorePlan inspectArchive(const QString& archivePath);

// The whole restore: inspect, extract into a staging folder beside the database directory,
// verify every table file there (in a child process), save the current tables into
// "Respaldo" as KORVANDB-previo-...zip, then swap the very files checked in for the tables
// (every other file of the folder stays) by rename under a journal so
// that a kill at any moment is finished or undone when the database is next opened. Nothing in
// the database directory changes until every check passed. Returns the plan restored.
RestorePlan restoreDatabase(const QString& archivePath, const QString& databaseDir,
                            const QDateTime& now, const Progress& progress = {});

// Whose data an archive holds: the first agent of its agents' table, read from that file
// alone once it passed the check of outside files. `known` is false for an archive without
// an agent.
struct ArchiveOwner {
    bool known = false;
    QString name, cuit;
};
ArchiveOwner archiveOwner(const QString& archivePath, const QString& databaseDir);

// Extracts and verifies the archive into a staging folder and removes it again: everything
// restoreDatabase checks, without touching the database directory.
RestorePlan checkArchive(const QString& archivePath, const QString& databaseDir,
                         const Progress& progress = {});

} // namespace maintenance
