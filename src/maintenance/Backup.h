// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace maintenance {

// Called as files are written: how many of `total` are done.
using Progress = std::function<void(int done, int total)>;

// "KORVANDB-dd-mm-yyyy.zip": the day first, "-" between the parts.
QString backupArchiveName(const QDate& day);
// The archive a restore writes of the files it replaces.
QString previousSetArchiveName(const QDateTime& moment);
// "Respaldo" in the database directory.
QString defaultBackupDirectory(const QString& databaseDir);

// The files a backup takes and a restore replaces: the table files directly in the directory
// (store::tableOfFileName), by name. Any other file there is the office's own and stays.
QStringList databaseFileSet(const QString& databaseDir);

// Archives the file set of `databaseDir` into `archivePath`. The archive is written under a
// temporary name beside it, read back and checked entry by entry (name, size and CRC against
// the source file) and only then renamed into place, replacing an earlier archive of the
// same name; on any failure that earlier archive is left as it was. Throws ArchiveError, or
// EngineError when the disk does not take the archive.
// The read-back uses two threads unless `cores` says other work has the second core.
enum class Cores { All, One };
void writeVerifiedArchive(const QString& databaseDir, const QString& archivePath,
                          const Progress& progress = {}, Cores cores = Cores::All);

// The backup of the day into `destinationDir` (created when missing); returns its path. The
// database is first put as an open puts it (an interrupted swap finished or undone, each
// interrupted transaction rolled back) and held still while it is copied: another program's
// commit waits for the copy. The archive is read back from the disk and checked as a restore
// checks it, so a backup told done is one a restore accepts. Temporary archives that stopped
// backups left in the folder are removed.
QString backupDatabase(const QString& databaseDir, const QString& destinationDir,
                       const QDate& today, const Progress& progress = {});

} // namespace maintenance
