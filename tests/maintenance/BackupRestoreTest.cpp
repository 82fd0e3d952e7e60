// SPDX-License-Identifier: GPL-3.0-or-later
// Backups that are checked before they count, and restores that change nothing until the
// archive proved sound, and never leave a mix of old and new tables.
#include "fixtures/AdminRun.h"
#include "fixtures/Sanitizer.h"
#include "fixtures/TestDatabase.h"
#include "maintenance/ArchiveError.h"
#include "maintenance/Backup.h"
#include "maintenance/Restore.h"
#include "maintenance/Zip.h"
#include "store/Crypto.h"
#include "store/Database.h"
#include "store/FileSwap.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <zip.h>

#include <csignal>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using fixtures::TestDatabase;
using maintenance::ArchiveError;

namespace {

using Contents = std::map<QString, QByteArray>; // file name -> SHA-256

// Hashes with SHA-256 only the files that maintenance::databaseFileSet names in dir, so files
// outside that set, such as an office's own notes, never affect a comparison; a file that fails to
// open hashes as empty content.
Contents contents(const QString& dir) {
    Contents out;
    for (const QString& f : maintenance::databaseFileSet(dir)) {
        QFile file(QDir(dir).filePath(f));
        file.open(QIODevice::ReadOnly);
        out[f] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    return out;
}

// Builds a CSV with the header Nro_mes,Mes and one row per month, so loadRows(db, 2) loads "1,MES
// 1" and "2,MES 2"; tests call it again with another count so the tables differ from an earlier
// archive.
void loadRows(TestDatabase& db, int months) {
    QByteArray csv = "Nro_mes,Mes\n";
    for (int i = 1; i <= months; ++i)
        csv += QByteArray::number(i) + ",MES " + QByteArray::number(i) + "\n";
    db.load("TMeses", csv);
}

// An archive of the test database's files with one change made by `spoil` to a copy.
QString spoiledArchive(const QTemporaryDir& tmp, const TestDatabase& db,
                       const std::function<void(const QString& copyDir)>& spoil) {
    // Copies only the database file set into a "copia" folder and lets spoil alter that copy, so
    // the test database itself is never touched.
    const QString copy = QDir(tmp.path()).filePath("copia");
    QDir().mkpath(copy);
    for (const QString& f : maintenance::databaseFileSet(db.dir()))
        QFile::copy(QDir(db.dir()).filePath(f), QDir(copy).filePath(f));
    spoil(copy);
    const QString zip = QDir(tmp.path()).filePath("KORVANDB-01-01-2026.zip");
    maintenance::ZipWriter w(zip);
    // Zips every file left in the copy, so a table that spoil removed is absent from the archive
    // and one it rewrote goes in as rewritten.
    for (const QString& f : QDir(copy).entryList(QDir::Files))
        w.addFile(f, QDir(copy).filePath(f));
    w.close();
    return zip;
}

// Adds an entry with an arbitrary name (folders, "..", absolute paths) to an archive.
QString archiveWithExtraEntry(const QTemporaryDir& tmp, const TestDatabase& db,
                              const QString& name) {
    // Starts from an unspoiled archive and appends one entry through libzip directly, so the name
    // reaches the archive exactly as given.
    const QString zip = spoiledArchive(tmp, db, [](const QString&) {});
    const QString extra = QDir(tmp.path()).filePath("extra.txt");
    QFile f(extra);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    f.close();
    zip_t* z = zip_open(QFile::encodeName(zip).constData(), 0, nullptr);
    // A start of 0 and a length of -1 take the whole one-byte file; the new entry is written into
    // the archive only when zip_close runs.
    zip_source_t* src = zip_source_file(z, QFile::encodeName(extra).constData(), 0, -1);
    zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    zip_close(z);
    return zip;
}

// Opens the table with the store's own key and cipher compatibility setting, so the statement is a
// valid change to a readable table and the only fault left is what the SQL adds; a failing
// statement is reported with its text.
void rawSql(const QString& path, const char* sql) {
    sqlite3* raw = nullptr;
    sqlite3_open(path.toUtf8().constData(), &raw);
    const QByteArray key = "PRAGMA key = \"x'" + store::tableKeyHex() + "'\"";
    sqlite3_exec(raw, key.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(raw, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
    EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(raw);
}

} // namespace

// Each run of this test builds its own database, so nothing carries over from another test.
TEST(BackupRestore, ARestoreGivesBackTheSameBytesAndSavesWhatItReplaced) {
    TestDatabase db;
    loadRows(db, 12);
    const Contents before = contents(db.dir());
    QTemporaryDir dest;
    // The archive is named KORVANDB- plus the day as dd-MM-yyyy, so 9 December 2026 gives
    // KORVANDB-09-12-2026.zip.
    const QString zip = maintenance::backupDatabase(db.dir(), dest.path(), QDate(2026, 12, 9));
    EXPECT_EQ(QFileInfo(zip).fileName(), "KORVANDB-09-12-2026.zip");

    // Reloading with 3 rows makes the folder differ from the archive, so a restore that changed
    // nothing would fail the comparison with before.
    loadRows(db, 3);
    // The office's own files stay; a journal beside a table would be played back onto the
    // restored one.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(QDir(db.dir()).filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    };
    write("ajeno.txt", "notas del empleado");
    write("TMeses.DB-journal", QByteArray(512, '\x07'));
    // Taken after the stray files are written, this is the set the restore is about to replace.
    const Contents changed = contents(db.dir());
    maintenance::restoreDatabase(zip, db.dir(), QDateTime(QDate(2026, 12, 10), QTime(8, 30, 5)));
    EXPECT_EQ(contents(db.dir()), before); // exactly the archive's tables
    QFile kept(QDir(db.dir()).filePath("ajeno.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "notas del empleado");
    EXPECT_FALSE(QFileInfo::exists(QDir(db.dir()).filePath("TMeses.DB-journal")));
    // The replaced set is saved under Respaldo with the restore's date and time: 10 December 2026
    // at 08:30:05 gives KORVANDB-previo-10-12-2026-083005.zip.
    const QString saved = QDir(db.dir()).filePath("Respaldo/KORVANDB-previo-10-12-2026-083005.zip");
    ASSERT_TRUE(QFileInfo::exists(saved));
    // The saved archive must hold one entry per file of the set the restore replaced.
    EXPECT_EQ(maintenance::ZipReader(saved).count(), changed.size());
    // No working entry whose name contains .tramvel, hidden ones included, may remain after a
    // restore that finished.
    EXPECT_TRUE(QDir(db.dir())
                    .entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot)
                    .filter(".tramvel")
                    .isEmpty());
    // Opening the database as the program does shows the restored tables are usable, not only
    // equal in bytes.
    store::Database opened(db.dir());
    EXPECT_NO_THROW(opened.open());
}

// A backup that fails on the way leaves the earlier archive of the day as it was, and no
// partial file under any name.
TEST(BackupRestore, AFailedBackupLeavesTheEarlierArchiveUntouched) {
    TestDatabase db;
    loadRows(db, 12);
    QTemporaryDir dest;
    const QString zip = maintenance::backupDatabase(db.dir(), dest.path(), QDate(2026, 12, 9));
    QFile earlier(zip);
    earlier.open(QIODevice::ReadOnly);
    const QByteArray earlierBytes = earlier.readAll();
    earlier.close();
    // Five rows make the second backup differ from the first, so any overwrite of the earlier
    // archive would show in its bytes.
    loadRows(db, 5);
    bool spoiled = false;
    EXPECT_THROW(maintenance::backupDatabase(db.dir(), dest.path(), QDate(2026, 12, 9),
                                             [&](int done, int) {
                                                 // The callback gets the count done; on its first
                                                 // call with at most two done it deletes the working
                                                 // copy of TMeses.DB being archived, and spoiled
                                                 // keeps it from acting a second time.
                                                 if (done > 2 || spoiled) return;
                                                 spoiled = true;
                                                 // The copy being archived.
                                                 QFile::remove(
                                                     db.path(".tramvel-respaldo/TMeses.DB"));
                                             }),
                 ArchiveError);
    // Without this the throw could have come from somewhere else, and the test would say nothing
    // about a copy lost mid-backup.
    ASSERT_TRUE(spoiled);
    earlier.open(QIODevice::ReadOnly);
    EXPECT_EQ(earlier.readAll(), earlierBytes);
    // Listing hidden files too catches a temporary or partial archive left beside the earlier one.
    EXPECT_EQ(QDir(dest.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"KORVANDB-09-12-2026.zip"});
}

// Backups stopped half way left their temporary archives, and the archiver its own beside
// them: the next backup into the folder removes them, and nothing else of the folder.
TEST(BackupRestore, ABackupRemovesWhatStoppedBackupsLeft) {
    TestDatabase db;
    loadRows(db, 2);
    QTemporaryDir dest;
    // Both leftovers are hidden and carry .parcial, one with a further suffix; the entries in
    // others lack that mark and must survive the cleanup.
    const QStringList leftovers = {".KORVANDB-08-12-2026.zip.parcial",
                                   ".KORVANDB-09-12-2026.zip.parcial.Xa81qZ"};
    const QStringList others = {".KORVANDB-notas", "KORVANDB-01-12-2026.zip"};
    for (const QString& name : leftovers + others) {
        QFile f(QDir(dest.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    maintenance::backupDatabase(db.dir(), dest.path(), QDate(2026, 12, 9));
    // Sorted by name, the folder must hold the two survivors plus the new archive and nothing
    // else.
    EXPECT_EQ(
        QDir(dest.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        (QStringList{".KORVANDB-notas", "KORVANDB-01-12-2026.zip", "KORVANDB-09-12-2026.zip"}));
}

TEST(BackupRestore, HostileOrDamagedArchivesAreRefusedWithNothingChanged) {
    struct Case {
        const char* what;
        std::function<QString(const QTemporaryDir&, const TestDatabase&)> make;
    };
    const auto spoiling = [](std::function<void(const QString&)> spoil) {
        return [spoil](const QTemporaryDir& tmp, const TestDatabase& db) {
            return spoiledArchive(tmp, db, spoil);
        };
    };
    const auto extra = [](const char* name) {
        return [name](const QTemporaryDir& tmp, const TestDatabase& db) {
            return archiveWithExtraEntry(tmp, db, QString::fromUtf8(name));
        };
    };
    const std::vector<Case> cases = {
        {"a parent-folder name", extra("../fuera.txt")},
        {"an absolute name", extra("/tmp/fuera.txt")},
        {"a name with a folder", extra("sub/TMeses.DB")},
        {"a duplicate name in other case", extra("tmeses.db")},
        {"a journal beside a table", extra("TOperaciones.DB-journal")},
        {"a write-ahead log", extra("TOperaciones.DB-wal")},
        {"a name that folds to a table's", extra("TOperacione\u017f.DB")},
        {"a file that is not a table", extra("LEAME.txt")},
        {"a missing table",
         spoiling([](const QString& d) { QFile::remove(QDir(d).filePath("TAgentes.DB")); })},
        {"a table with another key", spoiling([](const QString& d) {
             // Recreates TMeses.DB keyed with a passphrase other than the store's, so it cannot be
             // read with the store's key.
             const QString p = QDir(d).filePath("TMeses.DB");
             QFile::remove(p);
             sqlite3* raw = nullptr;
             sqlite3_open(p.toUtf8().constData(), &raw);
             sqlite3_exec(raw, "PRAGMA key = 'otra'", nullptr, nullptr, nullptr);
             sqlite3_exec(raw, "CREATE TABLE \"TMeses\" (x)", nullptr, nullptr, nullptr);
             sqlite3_close(raw);
         })},
        {"a table with damaged pages", spoiling([](const QString& d) {
             QFile f(QDir(d).filePath("TMeses.DB"));
             f.open(QIODevice::ReadWrite);
             // Overwrites 200 bytes a little past the start of the file, keeping its size but
             // corrupting its content.
             f.seek(1024 + 50);
             f.write(QByteArray(200, '\x33'));
         })},
        {"a table with an extra trigger", spoiling([](const QString& d) {
             // Written with the store's key, so the table stays readable and only its schema has
             // the extra trigger.
             rawSql(QDir(d).filePath("TMeses.DB"),
                    "CREATE TRIGGER t AFTER INSERT ON TMeses BEGIN DELETE FROM TMeses; END");
         })},
        {"a truncated archive",
         [](const QTemporaryDir& tmp, const TestDatabase& db) {
             const QString zip = spoiledArchive(tmp, db, [](const QString&) {});
             QFile f(zip);
             f.open(QIODevice::ReadWrite);
             // Halving the file cuts off the archive's end, where the ZIP central directory and
             // its end record sit.
             f.resize(f.size() / 2);
             return zip;
         }},
        {"an entry claiming more than 4 GiB in all",
         [](const QTemporaryDir& tmp, const TestDatabase& db) {
             const QString zip = spoiledArchive(tmp, db, [](const QString&) {});
             // Rewrite the sizes of the first entry in its local and central headers.
             QFile f(zip);
             f.open(QIODevice::ReadWrite);
             QByteArray bytes = f.readAll();
             // Writes F0 FF FF FF at the offset, which read little-endian is 0xFFFFFFF0, 16 bytes
             // under 4 GiB; added to the other entries' sizes this claims more than 4 GiB in all.
             const auto patch = [&bytes](qsizetype at) {
                 for (int i = 0; i < 4; ++i)
                     bytes[at + i] = static_cast<char>(0xF0 | (i ? 0x0F : 0));
             };
             patch(22); // local header: uncompressed size
             // A central directory header begins with the signature PK\x01\x02 and holds the
             // uncompressed size 24 bytes in, where the local header has it at 22.
             const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
             patch(central + 24);
             f.seek(0);
             f.write(bytes);
             return zip;
         }},
    };
    // What each refusal must name.
    const std::map<std::string, const char*> says = {
        {"a parent-folder name", "../fuera.txt"},
        {"an absolute name", "/tmp/fuera.txt"},
        {"a name with a folder", "sub/TMeses.DB"},
        {"a duplicate name in other case", "dos veces el archivo tmeses.db"},
        {"a journal beside a table", "\"TOperaciones.DB-journal\", un diario de transacciones"},
        {"a write-ahead log", "\"TOperaciones.DB-wal\", un diario de transacciones"},
        {"a name that folds to a table's", "\"TOperacione\u017f.DB\", un nombre con letras"},
        {"a file that is not a table", "\"LEAME.txt\", que no es una tabla"},
        {"a missing table", "le falta la tabla TAgentes.DB"},
        {"a table with another key", "TMeses.DB: no es una tabla"},
        {"a table with damaged pages", "TMeses.DB: está dañado"},
        {"a table with an extra trigger", "disparador t"},
        {"a truncated archive", "no es un archivo zip completo"},
        {"an entry claiming more than 4 GiB in all", "4 GiB"},
    };
    // Each case gets its own database and folder; the archive is made from 12 rows, then the live
    // tables are reloaded with 4, so any restore would be seen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase db;
        loadRows(db, 12);
        QTemporaryDir tmp;
        const QString zip = c.make(tmp, db);
        loadRows(db, 4);
        const Contents before = contents(db.dir());
        try {
            maintenance::restoreDatabase(zip, db.dir(), QDateTime::currentDateTime());
            ADD_FAILURE() << "the archive was restored";
        } catch (const ArchiveError& e) {
            // says.at throws std::out_of_range for a case with no entry, so every case must be
            // listed there with the text its refusal must contain.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(says.at(c.what))))
                << e.message().toStdString();
        }
        // Nothing may change: the same table bytes, no Respaldo save of the old set, no .tramvel
        // working entry, and no fuera.txt written beside the archive.
        EXPECT_EQ(contents(db.dir()), before);
        EXPECT_FALSE(QDir(db.dir()).exists("Respaldo"));
        EXPECT_TRUE(QDir(db.dir())
                        .entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot)
                        .filter(".tramvel")
                        .isEmpty());
        EXPECT_FALSE(QFileInfo::exists(QDir(tmp.path()).filePath("fuera.txt")));
    }
}

// A restore killed at each step of its swap, then the database opened as the program opens
// it: the directory holds wholly the old set or wholly the new one.
TEST(BackupRestore, ARestoreKilledAtAnyStepLeavesTheOldOrTheNewSet) {
    int killPoints = 0;
    // Each step is a restore of its own; the sanitizer build kills at a share of them.
    const int stride = fixtures::kSanitizerShare;
    // Steps start at 1 and rise by stride; the loop ends only when a child is not killed, which
    // means the step number went past the swap's last step.
    for (int step = 1;; step += stride) {
        TestDatabase db;
        loadRows(db, 12);
        QTemporaryDir dest;
        const QString zip = maintenance::backupDatabase(db.dir(), dest.path(), QDate(2026, 12, 9));
        const Contents newSet = contents(db.dir());
        loadRows(db, 2);
        const Contents oldSet = contents(db.dir());
        // The restore runs in a forked child so SIGKILL ends it mid-swap as a crash would, with no
        // unwinding or cleanup, and the parent then inspects what was left.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // FileSwap calls the hook with each step number; killing at the chosen one leaves the
            // files exactly as they are at that point.
            store::FileSwap::setStepHook([step](int at) {
                if (at == step) raise(SIGKILL);
            });
            try {
                maintenance::restoreDatabase(zip, db.dir(), QDateTime::currentDateTime());
            } catch (...) {
                // Exit code 2 is not a signal, so the parent treats a thrown restore like a
                // finished one and requires the new set.
                _exit(2);
            }
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // The database is opened before the contents are compared, so whatever the program does on
        // opening after a half-done swap comes first.
        store::Database opened(db.dir());
        ASSERT_NO_THROW(opened.open()) << "step " << step;
        opened.close();
        const Contents after = contents(db.dir());
        EXPECT_TRUE(after == oldSet || after == newSet) << "mixed set after a kill at " << step;
        if (!WIFSIGNALED(status)) {
            EXPECT_EQ(after, newSet);
            break; // the restore ran to its end: every step was tried
        }
        ++killPoints;
    }
    // killPoints times stride approximates the swap's step count; more than 20 is required, and a
    // hook that never fired would leave killPoints at 0.
    EXPECT_GT(killPoints * stride, 20);
}

TEST(BackupRestore, TheCommandLineChecksBeforeItRestores) {
    TestDatabase db;
    loadRows(db, 12);
    QTemporaryDir dest;
    const fixtures::AdminRun made =
        fixtures::runAdmin({"respaldo", "--dir", db.dir(), "--destino", dest.path()});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    // The respaldo command prints the archive's path on standard output; trimming drops the
    // trailing newline.
    const QString zip = QString::fromUtf8(made.out).trimmed();
    loadRows(db, 1);
    const Contents before = contents(db.dir());
    // Without --confirmar, recuperar checks the archive and lists its tables, exits with 0 and
    // leaves the folder as it was.
    const fixtures::AdminRun dry = fixtures::runAdmin({"recuperar", "--dir", db.dir(), zip});
    EXPECT_EQ(dry.status, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains("TMeses.DB"));
    EXPECT_EQ(contents(db.dir()), before);
    const fixtures::AdminRun done =
        fixtures::runAdmin({"recuperar", "--dir", db.dir(), zip, "--confirmar"});
    EXPECT_EQ(done.status, 0) << done.err.toStdString();
    // With --confirmar the tables go back to the archive's, so they no longer match the one-row
    // state.
    EXPECT_NE(contents(db.dir()), before);
}
