// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/BackupHistory.h"

#include "declarations/ExportRun.h"
#include "maintenance/ArchiveError.h"
#include "maintenance/Zip.h"
#include "store/Catalog.h"
#include "store/EngineConfig.h"
#include "store/EngineError.h"
#include "store/FileSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace maintenance {

namespace {

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// After trimming, the text names drive A only when it is exactly "A:" or when "A:" is followed by
// a slash or backslash, in either case. For example, "a:\Copias" names drive A, while "A:Copias"
// and "AB:" do not.
bool namesDriveA(const QString& configured) {
    const QString t = configured.trimmed();
    return t.size() >= 2 && t.left(2).compare(QLatin1String("A:"), Qt::CaseInsensitive) == 0 &&
           (t.size() == 2 || t[2] == u'\\' || t[2] == u'/');
}

// canonicalFilePath is empty for a path that does not exist, so a missing folder falls back to its
// cleaned absolute path and can still be compared with the others.
QString canonicalOrClean(const QString& path) {
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : c;
}

} // namespace

// A place is there when its folder exists; a folder of drive A: only while a medium is
// mounted, so that nothing is written to the empty mount point on the system's own disk.
bool isPlaceThere(const BackupPlace& place) {
    // The default folder counts as there even when it is missing, because backupDatabase creates
    // its destination when missing.
    if (place.isDefault) return true;
    // Only drive A places carry a mount point, so only they ask the drive for a medium.
    if (!place.mountPoint.isEmpty() && !declarations::RemovableDrive(place.mountPoint).hasMedium())
        return false;
    return QFileInfo(place.path).isDir();
}

QString resolvePlace(const QString& configured, const QString& removableDir) {
    QString path = configured.trimmed();
    path.replace(u'\\', u'/');
    // The drive test is made on the raw text, but mid(2) cuts the trimmed text. With removableDir
    // "/media/a", "A:\Copias" becomes "A:/Copias" and then "/media/a/Copias", and "A:" alone
    // becomes removableDir.
    if (namesDriveA(configured)) path = removableDir + path.mid(2);
    return QDir::cleanPath(path);
}

BackupPlace configuredPlace(const QString& configured, const QString& removableDir) {
    // The fields in order are the trimmed text for messages, the resolved path, not default, and a
    // mount point only for drive A.
    return {configured.trimmed(), resolvePlace(configured, removableDir), false,
            namesDriveA(configured) ? removableDir : QString()};
}

QList<BackupPlace> backupPlaces(const QString& databaseDir, const store::EngineConfig& config) {
    const QString respaldo = defaultBackupDirectory(databaseDir);
    // The default place is always first, and its configured text is its own path in native
    // separators.
    QList<BackupPlace> places{{native(respaldo), respaldo, true, {}}};
    // Duplicates are judged by canonical path, so two spellings of one folder get one backup, and
    // the first spelling wins.
    QStringList seen{canonicalOrClean(respaldo)};
    for (const QString& configured : config.backupPlaces()) {
        const QString path = resolvePlace(configured, config.removableMediaDir());
        const QString key = canonicalOrClean(path);
        if (seen.contains(key)) continue;
        seen << key;
        places.push_back(configuredPlace(configured, config.removableMediaDir()));
    }
    return places;
}

std::optional<QDate> archiveDay(const QString& fileName) {
    static const QRegularExpression named(
        QStringLiteral("^KORVANDB-(\\d\\d)-(\\d\\d)-(\\d\\d\\d\\d)\\.zip$"));
    const QRegularExpressionMatch m = named.match(fileName);
    if (!m.hasMatch()) return std::nullopt;
    // The captures are day, month and year, and QDate takes them as year, month, day.
    const QDate day(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    // A name such as "KORVANDB-31-02-2024.zip" matches the pattern but gives an invalid date. Only
    // a name that backupArchiveName would write for that day passes.
    if (!day.isValid() || backupArchiveName(day) != fileName) return std::nullopt;
    return day;
}

QSet<QDate> daysToKeep(const QList<QDate>& days, const QDate& today) {
    QList<QDate> past;
    QSet<QDate> keep;
    for (const QDate& d : days) {
        // Future days are kept at once and held out of `past`, so they take none of the seven
        // newest slots.
        if (d > today)
            keep.insert(d);
        else
            past.push_back(d);
    }
    // Sorted newest first and deduplicated, so the seven slots are seven distinct days.
    std::sort(past.begin(), past.end(), std::greater<>());
    past.erase(std::unique(past.begin(), past.end()), past.end());
    for (qsizetype i = 0; i < past.size() && i < 7; ++i)
        keep.insert(past[i]);
    // The newest day of a month is the first one met, the list running newest first.
    const auto newestIn = [&past](int year, int month) {
        for (const QDate& d : past)
            if (d.year() == year && d.month() == month) return std::optional<QDate>(d);
        return std::optional<QDate>();
    };
    // With today in March 2024, months March 2024 back to April 2023 are checked. addMonths
    // carries the year across January.
    for (int back = 0; back < 12; ++back) {
        const QDate month = today.addMonths(-back);
        if (const auto d = newestIn(month.year(), month.month())) keep.insert(*d);
    }
    // In June 2024 the Decembers checked are 2023 down to 2014. In December 2024 they are 2024
    // down to 2015.
    const int lastDecember = today.month() == 12 ? today.year() : today.year() - 1;
    for (int year = lastDecember; year > lastDecember - 10; --year)
        if (const auto d = newestIn(year, 12)) keep.insert(*d);
    return keep;
}

bool isVerifiedArchive(const QString& path) {
    const QFileInfo info(path);
    // A symlink is refused even when it points at a valid archive.
    if (!info.isFile() || info.isSymLink()) return false;
    try {
        const ZipReader reader(path);
        // An archive with no entries restores nothing and is refused.
        if (reader.count() == 0) return false;
        QSet<const store::TableDef*> tables;
        for (std::uint64_t i = 0; i < reader.count(); ++i) {
            const ZipEntry e = reader.entry(i);
            const store::TableDef* table = store::tableOfFileName(e.name);
            // Each entry must be a table file that is not a link, and no table may appear twice.
            // Any ArchiveError while reading also answers false.
            if (e.isLink || !table || tables.contains(table)) return false;
            tables.insert(table);
        }
        return true;
    } catch (const ArchiveError&) {
        return false;
    }
}

namespace {

// The archives of every place by their names, newest first, not yet opened.
QList<ArchiveInfo> namedArchives(const QList<BackupPlace>& places) {
    QList<ArchiveInfo> all;
    for (const BackupPlace& place : places) {
        const QDir dir(place.path);
        // A folder that does not exist, such as a medium that is not mounted, is passed over.
        if (!dir.exists()) continue;
        for (const QFileInfo& f : dir.entryInfoList(QDir::Files, QDir::Name)) {
            const auto day = archiveDay(f.fileName());
            if (!day || f.isSymLink()) continue;
            // Only names and file sizes are read here. Verified stays false until a caller opens
            // the archive.
            all.push_back({f.absoluteFilePath(), place.configured, *day, f.size(), false});
        }
    }
    // Newest first; a day kept in several places in the order of the places.
    std::stable_sort(all.begin(), all.end(),
                     [](const ArchiveInfo& a, const ArchiveInfo& b) { return a.day > b.day; });
    return all;
}

} // namespace

QList<ArchiveInfo> listArchives(const QList<BackupPlace>& places) {
    // Every archive is opened, which can be slow on a network folder.
    QList<ArchiveInfo> all = namedArchives(places);
    for (ArchiveInfo& a : all)
        a.verified = isVerifiedArchive(a.path);
    return all;
}

// Opens the archives newest first and stops at the first sound one: the status line asks this
// after every menu action, and a place may be a network folder.
std::optional<ArchiveInfo> newestVerifiedArchive(const QList<BackupPlace>& places) {
    // The loop binds to a temporary list, which lives for the whole loop. The match is returned as
    // a copy marked verified.
    for (ArchiveInfo& a : namedArchives(places))
        if (isVerifiedArchive(a.path)) {
            a.verified = true;
            return a;
        }
    return std::nullopt;
}

// The list must already be newest first, so the first verified entry is the newest.
std::optional<ArchiveInfo> newestVerified(const QList<ArchiveInfo>& archives) {
    for (const ArchiveInfo& a : archives)
        if (a.verified) return a;
    return std::nullopt;
}

int removeFile(const QString& path) {
    // errno is read right after the failed unlink, which gives the 0-or-error-number answer that
    // RemoveFile expects.
    return ::unlink(QFile::encodeName(path).constData()) == 0 ? 0 : errno;
}

Pruning applyHistory(const QString& folder, const QDate& today, const RemoveFile& remove) {
    Pruning result;
    const QDir dir(folder);
    // When today's archive in this folder is not there or not sound, nothing is removed and an
    // empty Pruning comes back.
    if (!isVerifiedArchive(dir.filePath(backupArchiveName(today)))) return result;
    QList<QDate> days;
    QMap<QDate, QString> pathOf;
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files, QDir::Name)) {
        const auto day = archiveDay(f.fileName());
        // Unverified archives never enter `days`. They take no place in the history and are never
        // removed.
        if (!day || f.isSymLink() || !isVerifiedArchive(f.absoluteFilePath())) continue;
        days.push_back(*day);
        pathOf.insert(*day, f.absoluteFilePath());
    }
    const QSet<QDate> keep = daysToKeep(days, today);
    // QMap walks the days oldest first, with one path per day because the name fixes the day.
    for (auto it = pathOf.cbegin(); it != pathOf.cend(); ++it) {
        if (keep.contains(it.key())) continue;
        store::writePoint();
        // A day goes to `removed` only when remove answers 0. Otherwise a Spanish line with the
        // system's error text is added and the loop goes on.
        if (const int error = remove(it.value()); error == 0)
            result.removed << it.value();
        else
            result.failures << QStringLiteral("No se pudo borrar la copia anterior %1: %2. El "
                                              "archivo queda en su lugar.")
                                   .arg(native(it.value()), store::systemErrorText(error));
    }
    // The folder is synced only when something was removed. A failed sync is reported, but the
    // files are already gone.
    if (!result.removed.isEmpty() && !store::trySyncDirectory(folder))
        result.failures << QStringLiteral("No se pudo asegurar en el disco el borrado de las "
                                          "copias anteriores de %1.")
                               .arg(native(folder));
    return result;
}

bool BackupReport::allWritten() const {
    // all_of answers true for an empty list. A list from backupPlaces always holds the default
    // place.
    return std::all_of(places.cbegin(), places.cend(),
                       [](const PlaceOutcome& p) { return !p.archive.isEmpty(); });
}

bool BackupReport::anyWritten() const {
    return std::any_of(places.cbegin(), places.cend(),
                       [](const PlaceOutcome& p) { return !p.archive.isEmpty(); });
}

QStringList BackupReport::lines() const {
    QStringList out;
    // Each place gives its archive line or its failure text, then the count of archives pruned and
    // each pruning failure, indented.
    for (const PlaceOutcome& p : places) {
        if (!p.archive.isEmpty())
            out << QStringLiteral("Copia verificada: %1").arg(native(p.archive));
        else
            out << p.failure;
        if (!p.pruning.removed.isEmpty())
            out << QStringLiteral("  Copias anteriores borradas según el historial: %1")
                       .arg(p.pruning.removed.size());
        for (const QString& f : p.pruning.failures)
            out << QStringLiteral("  ") + f;
    }
    return out;
}

BackupReport backupToPlaces(const QString& databaseDir, const QList<BackupPlace>& places,
                            const QDate& today, const Progress& progress) {
    BackupReport report;
    for (const BackupPlace& place : places) {
        PlaceOutcome outcome{place, {}, {}, {}};
        // A place that is not there gets a failure line and no pruning, and the loop moves on to
        // the next place.
        if (!isPlaceThere(place)) {
            outcome.failure = QStringLiteral("Unidad no disponible: %1").arg(place.configured);
            report.places.push_back(outcome);
            continue;
        }
        try {
            // Both error types are caught, so one place's failure leaves `archive` empty and the
            // next place still runs.
            outcome.archive = backupDatabase(databaseDir, place.path, today, progress);
        } catch (const ArchiveError& e) {
            outcome.failure = QStringLiteral("%1: %2").arg(place.configured, e.message());
        } catch (const store::EngineError& e) {
            outcome.failure = QStringLiteral("%1: %2").arg(place.configured, e.message());
        }
        // Older archives go only once today's is written and verified in the same place.
        if (!outcome.archive.isEmpty()) outcome.pruning = applyHistory(place.path, today);
        report.places.push_back(outcome);
    }
    return report;
}

std::optional<QString> backupReminder(const std::optional<QDate>& newestVerifiedDay,
                                      const QDate& today, int dueDays) {
    const QString ask = QStringLiteral("¿Desea Generar una Copia de Respaldo Ahora?");
    if (!newestVerifiedDay) return QStringLiteral("No existe ninguna Copia de Respaldo. ") + ask;
    // daysTo counts from the newest day to today. With the newest on 1 March and dueDays 7, 8
    // March gives age 7 and no question, and 9 March gives "hace 8 días". A newest day after today
    // gives a negative age, so no question.
    const qint64 age = newestVerifiedDay->daysTo(today);
    if (age <= dueDays) return std::nullopt;
    return QStringLiteral("La última Copia de Respaldo es del %1 (hace %2 días). ")
               .arg(newestVerifiedDay->toString(QStringLiteral("dd/MM/yyyy")))
               .arg(age) +
           ask;
}

} // namespace maintenance
