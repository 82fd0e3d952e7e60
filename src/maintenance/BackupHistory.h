// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "maintenance/Backup.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace store {
class EngineConfig;
}

namespace maintenance {

// A folder that backups go to: as the user configured it (what the messages name) and where
// it is on this machine.
struct BackupPlace {
    QString configured;
    QString path;
    bool isDefault = false; // "Respaldo" of the database directory, created when missing
    QString mountPoint;     // for a folder of drive A:, the drive's folder, which must be mounted
};

// "A:" and "A:\..." name the removable drive's folder `removableDir`; "\" becomes "/".
QString resolvePlace(const QString& configured, const QString& removableDir);
// A configured place other than "Respaldo".
BackupPlace configuredPlace(const QString& configured, const QString& removableDir);
// "Respaldo" of the database directory first, then every configured place once.
QList<BackupPlace> backupPlaces(const QString& databaseDir, const store::EngineConfig& config);

// Whether a backup finds the place now: the folder exists and, for drive A:, a medium is
// mounted.
bool isPlaceThere(const BackupPlace& place);

// The day an archive's file name carries, when it is named exactly as a backup names it
// ("KORVANDB-dd-mm-yyyy.zip", a real date).
std::optional<QDate> archiveDay(const QString& fileName);

// The days of `days` that the history keeps on `today`: the 7 newest, the newest of each of
// the last 12 calendar months (this one included), the newest of each of the last ten
// Decembers, and any day after today (a clock that was wrong is no reason to delete).
QSet<QDate> daysToKeep(const QList<QDate>& days, const QDate& today);

// An archive that a backup wrote, renamed into place only after it was read back and
// checked: it opens as a consistent zip whose entries are all table files, each once.
bool isVerifiedArchive(const QString& path);

struct ArchiveInfo {
    QString path;
    QString place; // as configured
    QDate day;
    qint64 size = 0;
    bool verified = false;
};
// The archives of every place, named as a backup names them, newest first; places that are
// not there are passed over.
QList<ArchiveInfo> listArchives(const QList<BackupPlace>& places);
std::optional<ArchiveInfo> newestVerified(const QList<ArchiveInfo>& archives);
// The same as newestVerified(listArchives(places)), opening only the archives it must.
std::optional<ArchiveInfo> newestVerifiedArchive(const QList<BackupPlace>& places);

struct Pruning {
    QStringList removed;
    QStringList failures; // one Spanish line per archive that could not be removed
};
// Removes from `folder` the verified archives that the history no longer keeps. Only when
// the archive of `today` there is verified; archives that are not verified, and files named
// otherwise, are never touched. A removal that fails is told and the file stays.
// `remove` deletes one file and answers 0 or the C library's error number.
using RemoveFile = std::function<int(const QString& path)>;
int removeFile(const QString& path);
Pruning applyHistory(const QString& folder, const QDate& today,
                     const RemoveFile& remove = removeFile);

struct PlaceOutcome {
    BackupPlace place;
    QString archive; // the verified archive written, or empty
    QString failure; // why not, in Spanish
    Pruning pruning;
};
struct BackupReport {
    QList<PlaceOutcome> places;
    bool allWritten() const;
    bool anyWritten() const;
    // What happened, one Spanish line each, for the user.
    QStringList lines() const;
};

// The backup of the day into every place that is there, each archive written and verified
// on its own, then that place's history applied. A place that is not there is named
// ("Unidad no disponible: ..."), and a failure in one place does not stop the others.
BackupReport backupToPlaces(const QString& databaseDir, const QList<BackupPlace>& places,
                            const QDate& today, const Progress& progress = {});

// The question of a backup that is due on `today`, or nothing when the newest verified
// archive is at most `dueDays` old.
std::optional<QString> backupReminder(const std::optional<QDate>& newestVerifiedDay,
                                      const QDate& today, int dueDays);

} // namespace maintenance
