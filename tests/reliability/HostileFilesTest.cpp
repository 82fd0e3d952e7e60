// SPDX-License-Identifier: GPL-3.0-or-later
// Spoiled backup archives and table files, many of each from fixed seeds, given to the restore,
// the check of outside files, the update and the repair: each is refused in Spanish with the
// database as it was, or taken and then opens as the program opens it.
#include "fixtures/TestDatabase.h"
#include "maintenance/ArchiveError.h"
#include "maintenance/Backup.h"
#include "maintenance/Repair.h"
#include "maintenance/Restore.h"
#include "maintenance/Update.h"
#include "maintenance/Zip.h"
#include "ports/Dialogs.h"
#include "reliability/HostileSupport.h"
#include "store/Catalog.h"
#include "store/Crypto.h"
#include "store/CsvTable.h"
#include "store/Database.h"
#include "store/EngineError.h"
#include "store/OutsideFile.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <zip.h>

#include <zlib.h>

using hostile::Mutator;
using hostile::Trial;

namespace {

// Joins a file name onto a folder through QDir, so every path in these tests is built the same
// way.
QString pathIn(const QString& dir, const QString& name) {
    return QDir(dir).filePath(name);
}

// Makes `to` a copy of the plain and hidden files at the top of `from`; subfolders are not copied.
// The target is cleared first because QFile::copy refuses to overwrite an existing file, so a file
// changed in `to` would otherwise stay as it was.
void copyFolder(const QString& from, const QString& to) {
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QString& f : QDir(from).entryList(QDir::Files | QDir::Hidden))
        QFile::copy(pathIn(from, f), pathIn(to, f));
}

// Puts the database back as `pristine` holds it: the one table a step may have replaced and
// the folders it may have made, and everything only when something else changed too.
void resetDatabase(const QString& pristine, const QString& dir, const QString& table,
                   const QByteArray& pristineDigest) {
    // QFile::copy does not overwrite, so the table a step replaced must be removed first or the
    // pristine copy would not go in.
    QFile::remove(pathIn(dir, table));
    QFile::copy(pathIn(pristine, table), pathIn(dir, table));
    // copyFolder copies only files, so the pristine copy never holds these folders; a restore or
    // update that made them would otherwise leave the digest below differing every round.
    for (const char* folder : {"Back", "actualizaciones"})
        QDir(pathIn(dir, folder)).removeRecursively();
    // The whole folder is copied back only when some other file still differs from the pristine
    // copy, so most rounds pay for one table file and not for every file.
    if (hostile::directoryDigest(dir) != pristineDigest) copyFolder(pristine, dir);
}

// The files of a database with a few rows in the tables that updates replace.
void fillDatabase(fixtures::TestDatabase& db) {
    // TMeses gets twelve rows written here, one per month number, e.g. "3,MES 3"; the other three
    // tables take their shipped CSV.
    QByteArray months = "Nro_mes,Mes\n";
    for (int i = 1; i <= 12; ++i)
        months += QByteArray::number(i) + ",MES " + QByteArray::number(i) + "\n";
    db.load("TMeses", months);
    for (const char* table : {"TActividades", "TCotizaciones_monedas", "TParametros"})
        db.load(table, store::shippedCsv(store::tableDef(table)));
}

// Draws each byte from 0 to 255 through the mutator, so the same seed always gives the same bytes;
// a size of 0 gives an empty array.
QByteArray randomBytes(Mutator& m, int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = static_cast<char>(m.below(256));
    return bytes;
}

// A database with those rows and a copy of its files as they were first written.
struct Bench {
    // Declaration order matters: `work` is constructed before `pristine`, whose initializer reads
    // work.path().
    fixtures::TestDatabase db;
    QTemporaryDir work;
    QString pristine;
    // The database is filled before the copy, so `pristine` holds the loaded rows and each round
    // can be compared with it and reset from it.
    Bench() : pristine(pathIn(work.path(), "original")) {
        fillDatabase(db);
        copyFolder(db.dir(), pristine);
    }
};

// Whether the database in `dir` opens as the program opens it and every table reads.
QString unreadable(const QString& dir) {
    // An empty result means the database opened and every table read; any std::exception thrown on
    // the way becomes its what() text for the failure message.
    try {
        store::Database db(dir);
        db.open();
        // Every table in the catalog is exported, so a table file that cannot be read fails this
        // check even when open() succeeded.
        for (const store::TableDef& t : store::catalog())
            store::exportCsv(db, t);
        return {};
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// Offsets of the size fields of every local and central header.
void patchDeclaredSize(QByteArray& zip, Mutator& m) {
    // Half the time a full random 32-bit value, otherwise a small size from 0 to 63, so both huge
    // and too-small declared sizes are tried.
    const std::uint32_t size =
        m.chance(50) ? m.engine()() : static_cast<std::uint32_t>(m.below(64));
    // The value goes at offset 22 after a local-header signature and at offset 24 after a
    // central-header one, written little-endian over four bytes.
    for (const auto& [signature, offset] :
         {std::pair{QByteArray("PK\x03\x04", 4), 22}, std::pair{QByteArray("PK\x01\x02", 4), 24}}) {
        qsizetype at = -1;
        // One header per signature is patched, the `which`-th counting from 0. With which=2 the
        // loop finds the first, second and third signature and stops with `at` on the third; when
        // there are fewer, indexOf returns -1 and that signature is skipped.
        int which = m.below(18);
        while ((at = zip.indexOf(signature, at + 1)) >= 0 && which-- > 0) {
        }
        // Also skipped when the four bytes would run past the end of the data.
        if (at < 0 || at + offset + 4 > zip.size()) continue;
        for (int b = 0; b < 4; ++b)
            zip[at + offset + b] = static_cast<char>((size >> (8 * b)) & 0xFF);
    }
}

// An archive of the files of `dir` under their names, with `extra` entries added as given.
QByteArray archiveOf(const QString& dir, const QString& zipPath,
                     const std::vector<std::pair<QByteArray, QByteArray>>& extra,
                     bool deflated = false) {
    // The old archive is removed so libzip, opened with ZIP_CREATE, starts an empty archive
    // instead of adding to the last round's entries.
    QFile::remove(zipPath);
    zip_t* z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE, nullptr);
    std::vector<QByteArray> keep; // libzip reads the buffers at close
    // Table files go in under their own names, flagged UTF-8, stored or deflated as `deflated`
    // asks.
    for (const QString& f : QDir(dir).entryList(QDir::Files)) {
        keep.push_back(hostile::readFile(pathIn(dir, f)));
        zip_source_t* s = zip_source_buffer(z, keep.back().constData(), keep.back().size(), 0);
        const zip_int64_t i = zip_file_add(z, f.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i),
                                 deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    // Extras go in after the tables with raw names and ZIP_FL_OVERWRITE, so an extra named like a
    // table, e.g. TMeses.DB, replaces that table's entry. When zip_file_add fails the index is
    // negative and no compression is set. Extras are deflated at level 9, which is how an 8 MiB
    // run of zeros shrinks.
    for (const auto& [name, bytes] : extra) {
        keep.push_back(bytes);
        zip_source_t* s = zip_source_buffer(z, keep.back().constData(), keep.back().size(), 0);
        const zip_int64_t i =
            zip_file_add(z, name.constData(), s, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
        if (i >= 0) zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 9);
    }
    // The archive is written only when it is closed; its bytes are then read back so the caller
    // can spoil them and write them again.
    zip_close(z);
    return hostile::readFile(zipPath);
}

// Answers for the user during an update: every message and error text is kept in `shown` for the
// test to check, messages answer Ok, beeps and notices are dropped and every confirmation is
// declined.
class QuietDialogs : public ports::Dialogs {
public:
    Answer message(const QString&, const QString& text, Buttons) override {
        shown << text;
        return Answer::Ok;
    }
    void error(const QString& text) override { shown << text; }
    void beep() override {}
    void notice(ports::Notice) override {}
    bool confirm(ports::Confirmation) override { return false; }
    QStringList shown;
};

} // namespace

TEST(HostileFiles, RestoreArchivesAreRefusedWithNothingChangedOrRestoredWhole) {
    // Each round restores one archive over the database. A refusal must be an ArchiveError with a
    // Spanish message that leaves the folder's digest unchanged; an archive that is taken must
    // leave a database that opens and reads fully, after which the folder is put back from the
    // pristine copy.
    const auto result = hostile::runIsolated(120, [](Trial& trial) {
        const Bench bench;
        const fixtures::TestDatabase& db = bench.db;
        const QString& pristine = bench.pristine;
        const QTemporaryDir& work = bench.work;
        const QString zipPath = pathIn(work.path(), "KORVANDB-13-12-2026.zip");
        // The sound archive of the pristine files, the base that cases 0 and 2 spoil.
        const QByteArray valid = archiveOf(pristine, zipPath, {});
        const QByteArray table = hostile::readFile(pathIn(pristine, "TMeses.DB"));
        // Entry names that climb out of the folder, are absolute, nest, repeat TMeses.DB in other
        // cases, are empty, hidden, drive-prefixed or backslashed, hold a control byte or bytes
        // that are not UTF-8, run to 300 bytes, or end in other extensions.
        const std::vector<QByteArray> names = {"../fuera.txt",
                                               "/tmp/fuera.txt",
                                               "sub/TMeses.DB",
                                               "TMeses.DB",
                                               "tmeses.db",
                                               "TMESES.DB",
                                               "",
                                               ".oculto",
                                               "C:TMeses.DB",
                                               "..",
                                               "a\\b",
                                               "nombre\x01",
                                               QByteArray(300, 'n'),
                                               "\xFF\xFE.DB",
                                               "TAgentes.DB",
                                               "copia.zip",
                                               "TMeses.DX"};
        // Splice material for case 0: the zip header signatures and four-byte runs of all ones and
        // of all zeros.
        const std::vector<QByteArray> tokens = {"PK\x03\x04", "PK\x01\x02", "PK\x05\x06",
                                                "\xFF\xFF\xFF\xFF", QByteArray(4, '\0')};
        // A fixed seed gives every run the same sequence of archives.
        Mutator m(1213);
        for (int i = 0; i < hostile::rounds(70); ++i) {
            trial.begin(i);
            QByteArray input;
            // The first input is sure to hold one name twice; the others are drawn.
            switch (i == 0 ? 1 : m.below(5)) {
            // After round 0, m.below(5) picks cases 0 to 4, with 3 reaching the default, so each
            // kind of input comes up about a fifth of the time.
            case 0:
                input = m.mutate(valid, tokens);
                break;
            case 4: // no archive at all: random bytes, now and then behind a zip signature
                // The size is 0 to 2099 bytes: below(3)=2 and below(100)=57 give 2057; a size of 0
                // gives an empty file.
                input = randomBytes(m, m.below(3) * 1000 + m.below(100));
                if (m.chance(50)) input.prepend("PK\x03\x04");
                break;
            case 1: { // hostile entries beside the tables: names, nesting, bombs
                std::vector<std::pair<QByteArray, QByteArray>> extra;
                // Round 0 adds TMeses.DX holding the table, which the byte replace below turns
                // into a second TMeses.DB.
                if (i == 0) extra.emplace_back("TMeses.DX", table);
                for (int k = 1 + m.below(3); k > 0; --k) {
                    const QByteArray name = names[m.below(static_cast<int>(names.size()))];
                    // An extra holds either the whole sound archive, giving a zip inside the zip,
                    // or the TMeses table file.
                    QByteArray bytes = m.chance(30) ? valid : table;
                    if (m.chance(20)) bytes = QByteArray(8 << 20, '\0'); // deflates to a few KiB
                    extra.emplace_back(name, bytes);
                }
                // TMeses.DX and TMeses.DB are both nine bytes long, so the replace that follows
                // renames entries in their local and central headers without moving any offset.
                input = archiveOf(pristine, zipPath, extra, m.chance(30));
                // The same name twice in the directory, which no zip tool writes on purpose.
                input.replace("TMeses.DX", "TMeses.DB");
                break;
            }
            case 2:
                // A sound archive whose declared sizes, in one local and one central header, are
                // rewritten.
                input = valid;
                patchDeclaredSize(input, m);
                break;
            default: { // a sound archive whose table file is spoiled
                const QTemporaryDir spoiled;
                copyFolder(pristine, spoiled.path());
                // One catalog table's file is mutated and then every file is archived, so the
                // archive itself is well formed and only its content is spoiled.
                const QString victim =
                    store::catalog()[m.below(static_cast<int>(store::catalog().size()))].fileName();
                hostile::writeFile(pathIn(spoiled.path(), victim),
                                   m.mutate(hostile::readFile(pathIn(pristine, victim))));
                input = archiveOf(spoiled.path(), zipPath, {});
            }
            }
            // Cases 0, 2 and 4 exist only in memory, so the bytes are written here; for cases 1
            // and 3 this writes back what archiveOf made, with any replace applied.
            hostile::writeFile(zipPath, input);
            // Taken just before the restore, so any change a refused restore leaves shows up.
            const QByteArray before = hostile::directoryDigest(db.dir());
            try {
                maintenance::restoreDatabase(zipPath, db.dir(), QDateTime::currentDateTime());
            } catch (const maintenance::ArchiveError& e) {
                if (!hostile::isSpanishRefusal(e.message()))
                    trial.fail(QStringLiteral("rechazo sin mensaje claro: ") + e.message());
                if (hostile::directoryDigest(db.dir()) != before)
                    trial.fail(QStringLiteral("el rechazo cambió la base: ") + e.message());
                // Only ArchiveError counts as a refusal; any other exception is not caught in this
                // block.
                continue;
            }
            trial.taken();
            if (const QString why = unreadable(db.dir()); !why.isEmpty())
                trial.fail(QStringLiteral("la base recuperada no abre: ") + why);
            // A taken archive may have replaced files, so the folder is put back whole before the
            // next round.
            copyFolder(pristine, db.dir());
        }
    });
    hostile::expectNoFailures("restore archives", result);
}

namespace {

void rawExec(const QString& path, const QByteArray& key, const QStringList& sql) {
    sqlite3* raw = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &raw);
    if (!key.isEmpty()) {
        sqlite3_exec(raw, key.constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(raw, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
    }
    for (const QString& s : sql)
        sqlite3_exec(raw, s.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(raw);
}

// A table file written by another tool: the table's schema with pieces added, dropped or
// changed, under the program's key, another one or none.
QByteArray foreignTable(const store::TableDef& def, Mutator& m, const QString& scratch) {
    // Removed first so each call builds a new database rather than adding to the last one.
    QFile::remove(scratch);
    // Starts from the table's own schema and indexes, so the file differs from a sound one only by
    // what is added or changed below.
    QStringList sql{def.createTableSql()};
    sql += def.createIndexSql();
    const QString name = '"' + def.name + '"';
    const QString column = '"' + def.columns.front().name + '"';
    const QStringList extras = {
        QStringLiteral("CREATE VIEW v AS SELECT * FROM %1").arg(name),
        QStringLiteral("CREATE TRIGGER t AFTER INSERT ON %1 BEGIN DELETE FROM %1; END").arg(name),
        QStringLiteral("CREATE INDEX extra ON %1 (%2)").arg(name, column),
        QStringLiteral("CREATE TABLE otra (x)"),
        QStringLiteral("ALTER TABLE %1 ADD COLUMN extra TEXT").arg(name),
        QStringLiteral("ALTER TABLE %1 RENAME TO distinta").arg(name),
        QStringLiteral("ALTER TABLE %1 DROP COLUMN %2")
            .arg(name, '"' + def.columns.back().name + '"'),
        QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(name),
        QStringLiteral("PRAGMA user_version = 99"),
        QStringLiteral("DROP TABLE %1").arg(name)};
    // One or two extras are drawn, possibly the same one twice; one that fails in SQLite, such as
    // DROP COLUMN after DROP TABLE, leaves no trace.
    for (int k = 1 + m.below(2); k > 0; --k)
        sql << extras[m.below(static_cast<int>(extras.size()))];
    // One time in five every INTEGER in the CREATE TABLE statement becomes TEXT, changing column
    // types while names stay.
    if (m.chance(20)) sql.replace(0, QString(sql[0]).replace(QLatin1String("INTEGER"), "TEXT"));
    // The program's own key as hex, replaced by another passphrase 15% of the time and then
    // cleared 10% of the time, so a file without a key comes before either key.
    QByteArray key = "PRAGMA key = \"x'" + store::tableKeyHex() + "'\"";
    if (m.chance(15)) key = "PRAGMA key = 'otra'";
    if (m.chance(10)) key.clear();
    rawExec(scratch, key, sql);
    return hostile::readFile(scratch);
}

QByteArray spoiledTable(const QByteArray& sound, Mutator& m, const store::TableDef& def,
                        const QString& scratch) {
    // Cases 3 to 5 all mutate, so half the spoiled files are mutations of the sound one and a
    // sixth each are foreign, random or cut.
    switch (m.below(6)) {
    case 0:
        return foreignTable(def, m, scratch);
    case 1: // random bytes, of a page's size or not
        // Half the time a multiple of 1024 from 0 to 4096 bytes, e.g. below(5)=3 gives 3072;
        // otherwise any size below 5000.
        return randomBytes(m, m.chance(50) ? 1024 * m.below(5) : m.below(5000));
    case 2: // cut at a page boundary
        // Keeps k whole 1024-byte pages, k below the count of whole pages, so the result is always
        // shorter than the file: a 5120-byte file gives at most 4096 bytes, and k=0 gives an empty
        // file.
        return sound.left(1024 * m.below(static_cast<int>(sound.size() / 1024)));
    default:
        return m.mutate(sound);
    }
}

} // namespace

TEST(HostileFiles, TableFilesFromOutsideAreRefusedOrSoundForUpdateAndRepair) {
    // Each round spoils one table file and gives it first to the outside-file check, then either
    // to an update, half the time for tables that have an update kind, or to the repair of that
    // table's own file. Success must leave a database that opens fully; failure must leave the
    // folder or file as it was, with Spanish messages; the update must agree with the check both
    // ways.
    const auto result = hostile::runIsolated(150, [](Trial& trial) {
        const Bench bench;
        const fixtures::TestDatabase& db = bench.db;
        const QString& pristine = bench.pristine;
        const QTemporaryDir& work = bench.work;
        // Computed once, so resetDatabase can tell after each round whether anything besides the
        // replaced table still differs.
        const QByteArray pristineDigest = hostile::directoryDigest(pristine);
        const QString scratch = pathIn(work.path(), "ajena.db");
        const QString candidate = pathIn(work.path(), "candidata.db");
        struct Target {
            const char* table;
            const char* updateKind;
        };
        // TMeses has no update kind, so rounds that draw it always go to the repair.
        const Target targets[] = {{"TActividades", "Ins"},
                                  {"TCotizaciones_monedas", "Mon"},
                                  {"TParametros", "Par"},
                                  {"TMeses", nullptr}};
        Mutator m(2612);
        for (int i = 0; i < hostile::rounds(40); ++i) {
            trial.begin(i);
            const Target& target = targets[m.below(4)];
            const store::TableDef& def = store::tableDef(target.table);
            const QByteArray sound = hostile::readFile(pathIn(pristine, def.fileName()));
            const QByteArray input = spoiledTable(sound, m, def, scratch);
            hostile::writeFile(candidate, input);

            // The check every outside file goes through first.
            bool accepted = true;
            try {
                // Both outcomes are allowed here; only a refusal's message is checked, and
                // `accepted` is kept to judge the update.
                store::verifyOutsideFile(candidate, def);
            } catch (const store::EngineError& e) {
                accepted = false;
                if (!hostile::isSpanishRefusal(e.message()))
                    trial.fail(QStringLiteral("%1: rechazo sin mensaje claro: %2")
                                   .arg(def.name, e.message()));
            }
            if (accepted) trial.taken();

            if (target.updateKind && m.chance(50)) {
                QDir(db.dir()).mkpath("actualizaciones");
                hostile::writeFile(pathIn(db.dir(), "actualizaciones/" + def.fileName()), input);
                // Taken after the update file is written, so that file is part of the state a
                // refused update must leave unchanged.
                const QByteArray before = hostile::directoryDigest(db.dir());
                QuietDialogs dialogs;
                maintenance::UpdateHooks hooks;
                // The test database is opened through this hook; the other hooks keep their
                // defaults.
                hooks.openAll = [&db] { db.open(); };
                const auto status = maintenance::runUpdate(
                    *maintenance::findUpdateKind(target.updateKind), db.dir(), dialogs, hooks);
                // Done must mean the file passed the check and the database then opens fully; any
                // other status must mean the check refused it, nothing in the folder changed and
                // every dialog text was a Spanish refusal.
                if (status == maintenance::UpdateStatus::Done) {
                    if (!accepted)
                        trial.fail(def.name + ": la actualización usó un archivo rechazado");
                    if (const QString why = unreadable(db.dir()); !why.isEmpty())
                        trial.fail(def.name + ": la base actualizada no abre: " + why);
                } else {
                    if (accepted)
                        trial.fail(def.name + ": la actualización rechazó un archivo sano");
                    if (hostile::directoryDigest(db.dir()) != before)
                        trial.fail(def.name + ": la actualización rechazada cambió la base");
                    for (const QString& s : dialogs.shown)
                        if (!hostile::isSpanishRefusal(s))
                            trial.fail(def.name + ": mensaje sin claridad: " + s);
                }
            } else {
                // The repair of a table whose own file is spoiled.
                hostile::writeFile(pathIn(db.dir(), def.fileName()), input);
                // The spoiled file has just replaced the table's own file, and the repair works on
                // that folder and table name.
                const maintenance::TableRepair r = maintenance::repairTable(db.dir(), def.name);
                // Read after the repair, so a failed repair can be held to leaving the file byte
                // for byte as written.
                const QByteArray after = hostile::readFile(pathIn(db.dir(), def.fileName()));
                if (r.repaired) {
                    if (const QString why = unreadable(db.dir()); !why.isEmpty())
                        trial.fail(def.name + ": la tabla reparada no abre: " + why);
                } else {
                    if (after != input)
                        trial.fail(def.name + ": la reparación fallida cambió la tabla");
                    // The round fails only when the failure text is not a Spanish refusal and the
                    // summary is both non-empty and not one either.
                    if (!hostile::isSpanishRefusal(r.failure) && !r.summary().isEmpty() &&
                        !hostile::isSpanishRefusal(r.summary()))
                        trial.fail(def.name + ": reparación sin mensaje claro: " + r.summary());
                }
            }
            // Puts back the table file and removes the update folders, copying the whole folder
            // only when something else still differs.
            resetDatabase(pristine, db.dir(), def.fileName(), pristineDigest);
        }
    });
    hostile::expectNoFailures("table files", result);
}

// A file whose table pages are all unreadable cannot say how many rows it held: the repair
// keeps it as it was and says so without a number, rather than the count of row ids it searched.
TEST(HostileFiles, ATableWithEveryPageUnreadableIsKeptWithoutAnInventedRowCount) {
    // Every byte from 1024 on is overwritten, so only the first 1024 bytes stay as written. Byte i
    // gets the low eight bits of i*131: at i=1024 that is 0, at i=1025 it is 131.
    const Bench bench;
    const QString path = bench.db.path("TMeses.DB");
    QByteArray bytes = hostile::readFile(path);
    for (qsizetype i = 1024; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 131);
    hostile::writeFile(path, bytes);
    const maintenance::TableRepair r = maintenance::repairTable(bench.db.dir(), "TMESES");
    EXPECT_FALSE(r.repaired);
    EXPECT_EQ(r.failure, "no se pudo leer ninguno de sus registros; la tabla quedó como estaba.");
    // Equal bytes show that the refused repair did not rewrite the file.
    EXPECT_EQ(hostile::readFile(path), bytes);
}
