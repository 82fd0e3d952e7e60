// SPDX-License-Identifier: GPL-3.0-or-later
// Backups into several places, and the history of archives kept in each.
#include "maintenance/BackupHistory.h"
#include "fixtures/TestDatabase.h"
#include "maintenance/Zip.h"
#include "store/EngineConfig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

using maintenance::archiveDay;
using maintenance::backupArchiveName;
using maintenance::daysToKeep;

namespace {

QDate d(int day, int month, int year) {
    return QDate(year, month, day);
}

// A small archive shaped as a backup writes it (its entries are table files).
void writeArchive(const QString& path) {
    const QString source = path + QStringLiteral(".src");
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("filas");
    f.close();
    QFile::remove(path);
    maintenance::ZipWriter w(path);
    w.addFile(QStringLiteral("TMeses.DB"), source);
    w.close();
    QFile::remove(source);
}

void writeArchiveOf(const QString& folder, const QDate& day) {
    writeArchive(QDir(folder).filePath(backupArchiveName(day)));
}

QList<QDate> daysIn(const QString& folder) {
    QList<QDate> days;
    for (const QString& f : QDir(folder).entryList(QDir::Files, QDir::Name))
        if (const auto day = archiveDay(f)) days << *day;
    std::sort(days.begin(), days.end());
    return days;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(BackupHistory, ArchiveNamesAreReadOnlyWhenExactlyTheProgramsOwn) {
    EXPECT_EQ(archiveDay("KORVANDB-09-12-2026.zip"), d(9, 12, 2026));
    for (const char* other :
         {"KORVANDB-31-02-2026.zip", "korvandb-09-12-2026.zip", "KORVANDB-9-12-2026.zip",
          "KORVANDB-09-12-2026.zip.bak", "KORVANDB-previo-09-12-2026-083005.zip",
          ".KORVANDB-09-12-2026.zip.parcial", "XKORVANDB-09-12-2026.zip"})
        EXPECT_FALSE(archiveDay(other)) << other;
}

// A year and a month of daily backups, each followed by the history as a backup applies it:
// what is left is the last week, the last day of each of the last twelve months and of
// December, and on no day was more kept than the policy allows.
TEST(BackupHistory, FourHundredDaysOfDailyBackupsKeepThePolicysSet) {
    QTemporaryDir folder;
    const QDate first = d(10, 3, 2025);
    QDate today = first;
    for (int i = 0; i < 400; ++i, today = today.addDays(1)) {
        writeArchiveOf(folder.path(), today);
        const maintenance::Pruning p = maintenance::applyHistory(folder.path(), today);
        ASSERT_TRUE(p.failures.isEmpty()) << p.failures.join('\n').toStdString();
        const QList<QDate> kept = daysIn(folder.path());
        ASSERT_TRUE(kept.contains(today));
        ASSERT_LE(kept.size(), 7 + 12 + 10) << today.toString().toStdString();
    }
    const QDate last = first.addDays(399);
    ASSERT_EQ(last, d(13, 4, 2026));
    const QList<QDate> expected = {
        d(31, 5, 2025),  d(30, 6, 2025),  d(31, 7, 2025),  d(31, 8, 2025), d(30, 9, 2025),
        d(31, 10, 2025), d(30, 11, 2025), d(31, 12, 2025), d(31, 1, 2026), d(28, 2, 2026),
        d(31, 3, 2026),  d(7, 4, 2026),   d(8, 4, 2026),   d(9, 4, 2026),  d(10, 4, 2026),
        d(11, 4, 2026),  d(12, 4, 2026),  d(13, 4, 2026)};
    EXPECT_EQ(daysIn(folder.path()), expected);
}

TEST(BackupHistory, KeptDaysForSparseHistories) {
    struct Case {
        const char* what;
        QList<QDate> days;
        QDate today;
        QList<QDate> kept;
    };
    QList<QDate> monthly; // the 1st of every month, 2013 to 2027
    for (QDate m = d(1, 1, 2013); m <= d(1, 3, 2027); m = m.addMonths(1))
        monthly << m;
    QList<QDate> keptMonthly;
    for (int y = 2017; y <= 2026; ++y)
        keptMonthly << d(1, 12, y); // ten Decembers
    for (QDate m = d(1, 4, 2026); m <= d(1, 3, 2027); m = m.addMonths(1))
        if (!keptMonthly.contains(m)) keptMonthly << m; // twelve months
    const QList<Case> cases = {
        {"a few archives are all kept",
         {d(1, 1, 2020), d(5, 6, 2024)},
         d(1, 1, 2026),
         {d(1, 1, 2020), d(5, 6, 2024)}},
        {"ten Decembers and twelve months of monthly archives", monthly, d(2, 3, 2027),
         keptMonthly},
        {"the newest of a month, not its first",
         {d(3, 1, 2026), d(20, 1, 2026), d(1, 2, 2026), d(2, 2, 2026), d(3, 2, 2026), d(4, 2, 2026),
          d(5, 2, 2026), d(6, 2, 2026), d(7, 2, 2026)},
         d(7, 2, 2026),
         {d(20, 1, 2026), d(1, 2, 2026), d(2, 2, 2026), d(3, 2, 2026), d(4, 2, 2026), d(5, 2, 2026),
          d(6, 2, 2026), d(7, 2, 2026)}},
        {"a day after today is kept",
         {d(1, 1, 2030), d(1, 1, 2010), d(2, 1, 2010), d(3, 1, 2010), d(4, 1, 2010), d(5, 1, 2010),
          d(6, 1, 2010), d(7, 1, 2010), d(8, 1, 2010)},
         d(1, 6, 2026),
         {d(1, 1, 2030), d(2, 1, 2010), d(3, 1, 2010), d(4, 1, 2010), d(5, 1, 2010), d(6, 1, 2010),
          d(7, 1, 2010), d(8, 1, 2010)}},
    };
    for (const Case& c : cases) {
        QList<QDate> got = daysToKeep(c.days, c.today).values();
        std::sort(got.begin(), got.end());
        QList<QDate> want = c.kept;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.what;
    }
}

// Only verified archives named as the program names them are removed, and only once today's
// archive in the same folder is verified.
TEST(BackupHistory, RemovesOnlyItsOwnVerifiedArchivesAfterTodaysIsVerified) {
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QDate today = d(15, 6, 2026);
    for (int i = 1; i <= 20; ++i)
        writeArchiveOf(folder.path(), d(i, 3, 2024));
    const QStringList foreign = {"KORVANDB-previo-01-03-2024-101010.zip", "notas.txt",
                                 "korvandb-01-03-2024.zip", "KORVANDB-01-03-2024.zip.copia"};
    for (const QString& f : foreign)
        writeFile(dir.filePath(f), "de la oficina");
    // Named as ours but not an archive we wrote: left for someone to look at.
    writeFile(dir.filePath(backupArchiveName(d(1, 2, 2024))), "no es un zip");

    // Today's archive is not there: nothing goes.
    EXPECT_TRUE(maintenance::applyHistory(folder.path(), today).removed.isEmpty());
    // Nor when today's name holds something that is not a verified archive.
    writeFile(dir.filePath(backupArchiveName(today)), "a medio escribir");
    EXPECT_TRUE(maintenance::applyHistory(folder.path(), today).removed.isEmpty());
    EXPECT_EQ(daysIn(folder.path()).size(), 22);

    writeArchiveOf(folder.path(), today);
    const maintenance::Pruning p = maintenance::applyHistory(folder.path(), today);
    EXPECT_TRUE(p.failures.isEmpty());
    // Today, the six newest of March 2024 (the last week of archives), and the rubbish.
    const QList<QDate> left = {d(1, 2, 2024),  d(15, 3, 2024), d(16, 3, 2024), d(17, 3, 2024),
                               d(18, 3, 2024), d(19, 3, 2024), d(20, 3, 2024), today};
    EXPECT_EQ(daysIn(folder.path()), left);
    EXPECT_EQ(p.removed.size(), 14);
    for (const QString& f : foreign)
        EXPECT_TRUE(dir.exists(f)) << f.toStdString();
}

TEST(BackupHistory, ARemovalThatFailsIsToldAndTheFileStays) {
    QTemporaryDir folder;
    const QDate today = d(15, 6, 2026);
    for (int i = 1; i <= 9; ++i)
        writeArchiveOf(folder.path(), d(i, 6, 2026));
    writeArchiveOf(folder.path(), today);
    const maintenance::Pruning p =
        maintenance::applyHistory(folder.path(), today, [](const QString& path) {
            return path.endsWith(backupArchiveName(d(2, 6, 2026))) ? EACCES
                                                                   : maintenance::removeFile(path);
        });
    ASSERT_EQ(p.failures.size(), 1);
    EXPECT_TRUE(p.failures[0].startsWith("No se pudo borrar la copia anterior"));
    EXPECT_TRUE(p.failures[0].contains("KORVANDB-02-06-2026.zip"));
    EXPECT_TRUE(p.failures[0].contains("no tiene permiso"));
    EXPECT_EQ(p.removed.size(), 2);
    EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath("KORVANDB-02-06-2026.zip")));
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath("KORVANDB-01-06-2026.zip")));
}

TEST(BackupHistory, PlacesComeFromTheEngineFile) {
    QTemporaryDir tmp;
    store::EngineConfig config(QDir(tmp.path()).filePath("engine.ini"));
    config.addAlias("Korvane", "/datos/Base", "PARADOX");
    EXPECT_EQ(config.backupDueDays(), 7);
    config.setBackupSettings({"A:\\COPIAS", "/media/pendrive", "  ", "/datos/Base/Respaldo/"}, 10);
    const store::EngineConfig again(config.file());
    EXPECT_EQ(again.backupDueDays(), 10);
    const QList<maintenance::BackupPlace> places = maintenance::backupPlaces("/datos/Base", again);
    QStringList paths, configured;
    for (const auto& p : places) {
        paths << p.path;
        configured << p.configured;
    }
    // "Respaldo" first; the same folder configured again is not written twice.
    EXPECT_EQ(paths,
              QStringList({"/datos/Base/Respaldo", "/media/floppy0/COPIAS", "/media/pendrive"}));
    EXPECT_EQ(configured[1], "A:\\COPIAS");
    EXPECT_TRUE(places[0].isDefault);
    EXPECT_EQ(places[1].mountPoint, "/media/floppy0");
    EXPECT_TRUE(places[2].mountPoint.isEmpty());
}

// Every place that is there gets a verified archive and its history; the others are named.
TEST(BackupHistory, ABackupGoesToEveryPlaceThatIsThere) {
    fixtures::TestDatabase db;
    QTemporaryDir tmp;
    const QDir t(tmp.path());
    const QString stick = t.filePath("pendrive");
    const QString blocked = t.filePath("bloqueado");
    const QDate today = d(15, 6, 2026);
    QDir().mkpath(stick);
    // A folder where today's archive cannot be put: its name is taken by a folder.
    QDir().mkpath(QDir(blocked).filePath(backupArchiveName(today) + "/x"));
    for (int i = 1; i <= 8; ++i)
        writeArchiveOf(stick, d(i, 6, 2026));
    writeArchiveOf(blocked, d(1, 6, 2026));
    writeArchiveOf(blocked, d(2, 5, 2026));

    const QList<maintenance::BackupPlace> places = {
        {"Respaldo", maintenance::defaultBackupDirectory(db.dir()), true, {}},
        {"/no/montado", "/no/montado", false, {}},
        {stick, stick, false, {}},
        {"A:\\", t.filePath("floppy"), false, t.filePath("floppy")},
        {blocked, blocked, false, {}},
    };
    QDir().mkpath(t.filePath("floppy")); // present but nothing mounted there
    const maintenance::BackupReport r = maintenance::backupToPlaces(db.dir(), places, today);
    ASSERT_EQ(r.places.size(), 5);
    EXPECT_TRUE(r.anyWritten());
    EXPECT_FALSE(r.allWritten());
    EXPECT_TRUE(maintenance::isVerifiedArchive(r.places[0].archive));
    EXPECT_TRUE(maintenance::isVerifiedArchive(r.places[2].archive));
    EXPECT_EQ(r.places[1].failure, "Unidad no disponible: /no/montado");
    EXPECT_EQ(r.places[3].failure, "Unidad no disponible: A:\\");
    EXPECT_TRUE(r.places[4].archive.isEmpty());
    EXPECT_TRUE(r.places[4].failure.startsWith(blocked + ": "))
        << r.places[4].failure.toStdString();
    // The stick's history ran after its archive was verified; the blocked folder's did not.
    EXPECT_EQ(r.places[2].pruning.removed.size(), 2);
    EXPECT_EQ(daysIn(blocked).size(), 2);
    EXPECT_FALSE(QDir(t.filePath("floppy")).exists(backupArchiveName(today)));
    const QStringList lines = r.lines();
    EXPECT_TRUE(lines.contains("Unidad no disponible: /no/montado"));
    EXPECT_TRUE(lines.contains("  Copias anteriores borradas según el historial: 2"));

    // The listing: every place, newest first, with size and whether it is verified.
    writeFile(QDir(stick).filePath(backupArchiveName(d(20, 6, 2026))), "roto");
    const QList<maintenance::ArchiveInfo> all = maintenance::listArchives(places);
    ASSERT_GE(all.size(), 3);
    EXPECT_EQ(all[0].day, d(20, 6, 2026));
    EXPECT_FALSE(all[0].verified);
    EXPECT_EQ(all[1].day, today);
    EXPECT_EQ(all[1].place, "Respaldo");
    EXPECT_EQ(all[2].day, today);
    EXPECT_EQ(all[2].place, stick);
    EXPECT_GT(all[1].size, 0);
    for (qsizetype i = 1; i < all.size(); ++i)
        EXPECT_GE(all[i - 1].day, all[i].day);
    EXPECT_EQ(maintenance::newestVerified(all)->day, today);
    // The status line's shortcut, which opens archives only until one is sound, agrees.
    EXPECT_EQ(maintenance::newestVerifiedArchive(places)->path,
              maintenance::newestVerified(all)->path);
}

TEST(BackupHistory, TheReminderAsksOnceTheLastBackupIsDue) {
    const QDate today = d(15, 6, 2026);
    EXPECT_EQ(maintenance::backupReminder(std::nullopt, today, 7),
              "No existe ninguna Copia de Respaldo. ¿Desea Generar una Copia de Respaldo Ahora?");
    EXPECT_FALSE(maintenance::backupReminder(d(8, 6, 2026), today, 7));
    EXPECT_EQ(maintenance::backupReminder(d(7, 6, 2026), today, 7),
              "La última Copia de Respaldo es del 07/06/2026 (hace 8 días). ¿Desea Generar una "
              "Copia de Respaldo Ahora?");
    EXPECT_FALSE(maintenance::backupReminder(d(1, 6, 2026), today, 30));
}

} // namespace
