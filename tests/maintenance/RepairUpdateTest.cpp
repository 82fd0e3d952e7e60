// SPDX-License-Identifier: GPL-3.0-or-later
// Repairs that rebuild every table they can read and leave the others as they were, and
// reference updates that replace a kind's tables or change nothing, with every replaced file
// saved first and never a half-copied table.
#include "fixtures/AdminRun.h"
#include "fixtures/TestDatabase.h"
#include "maintenance/Repair.h"
#include "maintenance/Update.h"
#include "store/Connection.h"
#include "store/Crypto.h"
#include "store/CsvTable.h"
#include "store/Database.h"
#include "store/EngineError.h"
#include "store/FileSwap.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <csignal>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using fixtures::ScriptedDialogs;
using fixtures::TestDatabase;
using maintenance::UpdateStatus;

namespace {

// SHA-256 of the file's whole content; a file that cannot be opened gives an empty array, so two
// missing files compare equal and a missing file never equals an existing one.
QByteArray hashOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Maps each plain file directly in `dir` to its digest, so comparing two maps shows any file
// added, removed or changed there. Subfolders such as Back are not entered, and hidden files are
// not listed, so the tests check leftovers like ".tramvel" entries separately.
std::map<QString, QByteArray> contents(const QString& dir) {
    std::map<QString, QByteArray> out;
    for (const QString& f : QDir(dir).entryList(QDir::Files))
        out[f] = hashOf(QDir(dir).filePath(f));
    return out;
}

// Opens the database at `dir` and exports one table as CSV; the tests compare two such exports to
// see whether a rebuild kept the same rows.
QByteArray rowsOf(const QString& dir, const QString& table) {
    store::Database db(dir);
    db.open();
    return store::exportCsv(db, store::tableDef(table));
}

// CSV for TMeses with `n` rows numbered from 1, each named after its own number, so a saved row
// can be checked against its key: months(2) gives the header, "1,MES NUMERO 1" and "2,MES NUMERO
// 2".
QByteArray months(int n) {
    QByteArray csv = "Nro_mes,Mes\n";
    for (int i = 1; i <= n; ++i)
        csv += QByteArray::number(i) + ",MES NUMERO " + QByteArray::number(i) + "\n";
    return csv;
}

// CSV for TImpuesto_x_tabla with `n` rows: TABLA cycles 0 to 6, ANIO cycles 1990 to 2019, the
// range is [i, i+1] and the tax is i*3.25. For i = 8 the row is "1,1998,8,9,26".
QByteArray weights(int n) {
    QByteArray csv = "TABLA,ANIO,PESO_DESDE,PESO_HASTA,IMPUESTO\n";
    for (int i = 0; i < n; ++i)
        csv += QByteArray::number(i % 7) + "," + QByteArray::number(1990 + i % 30) + "," +
               QByteArray::number(i) + "," + QByteArray::number(i + 1) + "," +
               QByteArray::number(i * 3.25) + "\n";
    return csv;
}

// Opens a file the way an outside tool does, with the raw key and the given format version.
bool opensWithKey(const QString& path, int compatibility) {
    // Opened read-only, so this probe never changes the file it checks.
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // A key given as an x'...' blob is used by SQLCipher as the raw key, with no passphrase
    // derivation.
    const QByteArray key = "PRAGMA key = \"x'" + store::tableKeyHex() + "'\"";
    sqlite3_exec(raw, key.constData(), nullptr, nullptr, nullptr);
    const QByteArray compat = "PRAGMA cipher_compatibility = " + QByteArray::number(compatibility);
    sqlite3_exec(raw, compat.constData(), nullptr, nullptr, nullptr);
    const bool ok = sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr,
                                 nullptr) == SQLITE_OK;
    sqlite3_close(raw);
    return ok;
}

void writeOtherKeyFile(const QString& path, const char* key, const char* sql) {
    // Removed first because sqlite3_open would otherwise open the existing table file and add to
    // it.
    QFile::remove(path);
    sqlite3* raw = nullptr;
    sqlite3_open(path.toUtf8().constData(), &raw);
    sqlite3_exec(raw, key, nullptr, nullptr, nullptr);
    sqlite3_exec(raw, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
    // EXPECT rather than ASSERT, so a failed statement is reported while the file is still closed.
    EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(raw);
}

// Overwrites bytes of one page, as a failing disk does (pages of 1024 bytes).
void damagePage(const QString& path, int page) {
    QFile f(path);
    // An ASSERT inside a void helper returns only from the helper; the calling test goes on with
    // the file untouched.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The file must hold more than `page` whole pages, so the write lands inside that page and
    // never extends the file.
    ASSERT_GT(f.size() / 1024, page);
    // Skips the page's first 100 bytes: page 100 gets bytes 102500 to 102799 overwritten.
    f.seek(1024 * page + 100);
    f.write(QByteArray(300, '\x33'));
}

// Repairs every table in repairOrder, stores each result under the name repairOrder gives (the
// tests use upper case, such as TMESES), and returns how many report repaired.
int repairAll(const QString& dir, std::map<QString, maintenance::TableRepair>& out) {
    int repaired = 0;
    for (const QString& t : maintenance::repairOrder()) {
        out[t] = maintenance::repairTable(dir, t);
        repaired += out[t].repaired ? 1 : 0;
    }
    return repaired;
}

} // namespace

// Every table in repairOrder counts as repaired when nothing is damaged, each one's original file
// is kept in Back, and every rebuilt file passes verifyFile and opens with the raw key in format 3
// only.
TEST(Repair, SoundTablesAreRebuiltWithTheirSchemaKeyAndRowsAndCopiedToBack) {
    TestDatabase db;
    db.load("TMeses", months(12));
    db.load("TImpuesto_x_tabla", weights(40));
    const QByteArray meses = rowsOf(db.dir(), "TMeses");
    const QByteArray pesos = rowsOf(db.dir(), "TImpuesto_x_tabla");
    // Digest of the original file, to show later that Back holds it unchanged.
    const QByteArray before = hashOf(db.path("TMeses.DB"));
    std::map<QString, maintenance::TableRepair> result;
    // Sound tables count as repaired too, so the count equals the size of repairOrder checked on
    // the next line.
    EXPECT_EQ(repairAll(db.dir(), result), 17);
    EXPECT_EQ(maintenance::repairOrder().size(), 17);
    EXPECT_EQ(result["TMESES"].rowsSaved, 12);
    EXPECT_EQ(result["TMESES"].rowsLost, 0);
    EXPECT_TRUE(result["TMESES"].problems.isEmpty());
    const QDir back(QDir(db.dir()).filePath("Back"));
    EXPECT_EQ(back.entryList(QDir::Files).size(), 17);
    // The back copy carries the upper-case name yet holds the bytes from before the rebuild.
    EXPECT_EQ(hashOf(back.filePath("TMESES.db")), before);
    EXPECT_EQ(rowsOf(db.dir(), "TMeses"), meses);
    EXPECT_EQ(rowsOf(db.dir(), "TImpuesto_x_tabla"), pesos);
    for (const store::TableDef& t : store::catalog()) {
        const QString path = store::TableFiles(db.dir()).pathOf(t);
        EXPECT_NO_THROW(store::Database::verifyFile(path, t, true)) << t.name.toStdString();
        EXPECT_TRUE(opensWithKey(path, 3)) << t.name.toStdString();
        EXPECT_FALSE(opensWithKey(path, 4)) << t.name.toStdString();
    }
    // filter matches by substring: no hidden or plain file whose name holds ".tramvel" may remain
    // beside the tables.
    EXPECT_TRUE(QDir(db.dir()).entryList(QDir::Hidden | QDir::Files).filter(".tramvel").isEmpty());
}

// Four tables cannot be repaired, each for a different reason. Their files must stay byte for
// byte, while TMeses, with one damaged page of rows, is rebuilt from the rows still readable.
TEST(Repair, DamagedTablesAreRebuiltFromTheRowsThatCanBeReadAndOthersLeftAsTheyWere) {
    TestDatabase db;
    // 3000 rows make TMeses long enough for page 100 to exist, which damagePage asserts.
    const int rows = 3000;
    db.load("TMeses", months(rows));
    db.load("TImpuesto_x_tabla", weights(300));
    QFile::remove(db.path("TAgentes.DB"));
    writeOtherKeyFile(db.path("TRetenidos.DB"), "PRAGMA key = 'otra clave'",
                      "CREATE TABLE \"TRetenidos\" (x)");
    // A file that opens with the key but whose table is not there.
    writeOtherKeyFile(db.path("TParametros.DB"),
                      ("PRAGMA key = \"x'" + store::tableKeyHex() + "'\"").constData(),
                      "CREATE TABLE otra (x)");
    // A page of the table's rows (not of its index) overwritten.
    damagePage(db.path("TMeses.DB"), 100);
    // The root page of the table's rows: no row can be reached.
    damagePage(db.path("TImpuesto_x_tabla.DB"), 1);
    // Digests taken after the damage, so the checks prove that a refused repair leaves the damaged
    // file as it is.
    const QByteArray unreachable = hashOf(db.path("TImpuesto_x_tabla.DB"));
    const QByteArray otherKey = hashOf(db.path("TRetenidos.DB"));
    const QByteArray noTable = hashOf(db.path("TParametros.DB"));

    std::map<QString, maintenance::TableRepair> result;
    // 17 tables minus TAgentes, TRetenidos, TParametros and TImpuesto_x_tabla gives 13.
    EXPECT_EQ(repairAll(db.dir(), result), 13);

    EXPECT_FALSE(result["TAGENTES"].repaired);
    // A missing file is reported by its file name in the failure text.
    EXPECT_TRUE(result["TAGENTES"].failure.contains("falta el archivo TAgentes.DB"));
    EXPECT_FALSE(result["TRETENIDOS"].repaired);
    // With another key the file cannot be read at all, so `checked` stays false and the failure
    // names the key.
    EXPECT_FALSE(result["TRETENIDOS"].checked);
    EXPECT_TRUE(result["TRETENIDOS"].failure.contains("clave"))
        << result["TRETENIDOS"].failure.toStdString();
    EXPECT_EQ(hashOf(db.path("TRetenidos.DB")), otherKey);
    EXPECT_FALSE(result["TPARAMETROS"].repaired);
    // The file opens with the key but holds no table of that name: it is marked
    // structureUnreadable and left in place.
    EXPECT_TRUE(result["TPARAMETROS"].structureUnreadable);
    EXPECT_EQ(hashOf(db.path("TParametros.DB")), noTable);
    // Nothing readable: an empty table would only lose what the old file still holds.
    EXPECT_FALSE(result["TIMPUESTO_X_TABLA"].repaired);
    EXPECT_TRUE(result["TIMPUESTO_X_TABLA"].failure.contains("ninguno de sus 300 registros"))
        << result["TIMPUESTO_X_TABLA"].failure.toStdString();
    EXPECT_EQ(hashOf(db.path("TImpuesto_x_tabla.DB")), unreachable);

    // TMeses lost one page of rows: it is rebuilt and reports its problems and lost rows.
    const maintenance::TableRepair& meses = result["TMESES"];
    ASSERT_TRUE(meses.repaired) << meses.failure.toStdString();
    EXPECT_FALSE(meses.problems.isEmpty());
    // One damaged page out of many costs far fewer than half of the 3000 rows.
    EXPECT_GT(meses.rowsSaved, rows / 2);
    EXPECT_GT(meses.rowsLost, 0);
    // Each row is counted once, as saved or as lost, so the two add up to the rows loaded.
    EXPECT_EQ(meses.rowsSaved + meses.rowsLost, rows);
    EXPECT_TRUE(meses.summary().contains("perdidos"));
    const QString path = db.path("TMeses.DB");
    EXPECT_NO_THROW(store::Database::verifyFile(path, store::tableDef("TMeses"), true));
    EXPECT_TRUE(opensWithKey(path, 3));
    // Every row saved is one of the table's own, unchanged, and the table takes new rows.
    store::Connection conn(path, store::Connection::Mode::ReadWrite);
    {
        // Reads the rebuilt file directly through a Connection, in key order.
        store::Statement read(conn, "SELECT Nro_mes, Mes FROM \"TMeses\" ORDER BY Nro_mes");
        std::int64_t count = 0;
        while (read.step()) {
            // Each row's text must still match its number; a row rebuilt with altered fields would
            // fail here.
            EXPECT_EQ(read.column(1).asText(),
                      QStringLiteral("MES NUMERO %1").arg(read.columnInt(0)));
            ++count;
        }
        // The number of rows really in the file equals what the repair reported saved.
        EXPECT_EQ(count, meses.rowsSaved);
    }
    // 9999 lies above every number months(3000) produces, so the insert adds a new row and clashes
    // with no saved one.
    conn.exec("INSERT INTO \"TMeses\" (Nro_mes, Mes) VALUES (9999, 'NUEVO')");
}

namespace {

// The closing notice the tests expect after every update that did not succeed.
const QString kNotCompleted = QStringLiteral("No se ha completado la Actualización");
// Start of the missing-files message; "\r" splits it into two lines, and each kind appends its own
// description.
const QString kMissingStart =
    QStringLiteral("No se Encuentran los Archivos Necesarios para Realizar\rla Actualización de ");

// Records the messages whose text the test checks only in part.
struct Recorded : ports::Dialogs {
    // Every message in the order shown, as (caption, text); errors are stored under the caption
    // "<error>".
    std::vector<std::pair<QString, QString>> shown;
    Answer message(const QString& caption, const QString& text, Buttons) override {
        shown.emplace_back(caption, text);
        // Every message is answered Ok.
        return Answer::Ok;
    }
    void error(const QString& text) override { shown.emplace_back("<error>", text); }
    void beep() override {}
    void notice(ports::Notice) override {}
    // Every confirmation is answered no.
    bool confirm(ports::Confirmation) override { return false; }
};

// A database to update, its update folder, and hooks that record what the update asked.
struct UpdateBench {
    TestDatabase db;
    ScriptedDialogs dialogs;
    // Counts of hook calls, and the last `done` value the progress hook received.
    int closed = 0, opened = 0, lastProgress = 0;
    maintenance::UpdateHooks hooks;

    UpdateBench() {
        // The updates folder exists from the start, so tests only place files in it.
        QDir(db.dir()).mkpath("actualizaciones");
        hooks.closeAll = [this] { ++closed; };
        hooks.openAll = [this] {
            ++opened;
            db.open(); // the files in place open as the program opens them
        };
        // Progress must rise by exactly one per call and never pass the total. After a run,
        // lastProgress is the number of files handled.
        hooks.progress = [this](int done, int total) {
            EXPECT_EQ(done, lastProgress + 1);
            EXPECT_LE(done, total);
            lastProgress = done;
        };
    }

    QString updatePath(const QString& name) const {
        return QDir(db.dir()).filePath("actualizaciones/" + name);
    }

    // An update file of the table holding `csv`, named as the authority spelled it.
    QString provide(const QString& table, const QByteArray& csv, QString name = {}) const {
        // Builds the table from `csv` in a separate TestDatabase and copies its file into the
        // updates folder. With no `name` given, the copy gets an upper-case form of the table's
        // file name.
        const store::TableDef& def = store::tableDef(table);
        TestDatabase source;
        source.load(def.name, csv);
        if (name.isEmpty()) name = def.fileName().toUpper();
        // QFile::copy does not overwrite an existing file, so any earlier one is removed first.
        QFile::remove(updatePath(name));
        EXPECT_TRUE(QFile::copy(source.path(def.fileName()), updatePath(name)));
        return updatePath(name);
    }

    QString provideShipped(const QString& table) const {
        // An update file holding the table's shipped rows.
        return provide(table, store::shippedCsv(store::tableDef(table)));
    }

    UpdateStatus run(const QString& code) {
        // The code must name a known kind: the result of findUpdateKind is dereferenced without a
        // check.
        return maintenance::runUpdate(*maintenance::findUpdateKind(code), db.dir(), dialogs, hooks);
    }
};

// The path of the table's file in `db` as TableFiles resolves it. Its file-name part keys the maps
// built by contents().
QString tableFile(const TestDatabase& db, const QString& table) {
    return store::TableFiles(db.dir()).pathOf(store::tableDef(table));
}

} // namespace

// Each of the 8 kinds checks the same things: its caption maps back to it, it replaces only its
// own tables, each replaced table is saved to Back first, and no ".tramvel" entry remains.
TEST(Update, EachKindReplacesItsTablesAfterSavingThemAndReadsItsKindFromTheCaption) {
    // The tables each kind code must replace; two kinds replace two tables each.
    const std::map<QString, QStringList> tablesOf = {
        {"Ins", {"TActividades"}},
        {"Act", {"TActividades_Agentes"}},
        {"Par", {"TParametros"}},
        {"Mon", {"TCotizaciones_monedas"}},
        {"Mar", {"TMarcas_Modelos"}},
        {"Ind", {"TValores_indices_act", "TCoeficiente_x_indice"}},
        {"Ava", {"TAvaluos_automotores", "TImpuesto_x_tabla"}},
        {"Tip", {"TTipos_automotores"}},
    };
    // Every kind must appear in tablesOf, because at() throws for a missing code.
    ASSERT_EQ(maintenance::updateKinds().size(), 8);
    for (const maintenance::UpdateKind& kind : maintenance::updateKinds()) {
        SCOPED_TRACE(kind.code.toStdString());
        // The caption with the kind's suffix must map back to this very kind object; pointers are
        // compared.
        EXPECT_EQ(maintenance::updateKindOfCaption("Actualizaciones del Sistema" + kind.suffix),
                  &kind);
        const QStringList tables = tablesOf.at(kind.code);
        EXPECT_EQ(kind.fileCount(), tables.size());
        // A fresh bench per kind, so no kind sees another kind's files or backups.
        UpdateBench b;
        const std::map<QString, QByteArray> before = contents(b.db.dir());
        std::map<QString, QByteArray> fresh;
        for (const QString& t : tables)
            fresh[t] = hashOf(b.provideShipped(t));
        b.dialogs.expect("Atención", "Actualización Realizada con Exito.");
        EXPECT_EQ(b.run(kind.code), UpdateStatus::Done);
        EXPECT_EQ(b.closed, 1);
        EXPECT_EQ(b.opened, 1);
        // One progress step per file of the kind.
        EXPECT_EQ(b.lastProgress, kind.fileCount());
        // Every file stays as before except the kind's tables, which take the new digests.
        std::map<QString, QByteArray> expected = before;
        for (const QString& t : tables) {
            const QString name = store::tableDef(t).fileName();
            expected[QFileInfo(tableFile(b.db, t)).fileName()] = fresh[t];
            // The file in Back equals the table as it was before the update.
            EXPECT_EQ(
                hashOf(
                    QDir(b.db.dir()).filePath("Back/" + QFileInfo(tableFile(b.db, t)).fileName())),
                before.at(QFileInfo(tableFile(b.db, t)).fileName()))
                << name.toStdString();
        }
        // contents() does not enter Back, so the backup copies do not show in this comparison.
        EXPECT_EQ(contents(b.db.dir()), expected);
        // With Hidden and AllEntries, neither a file nor a folder with ".tramvel" in its name may
        // remain.
        EXPECT_EQ(QDir(b.db.dir())
                      .entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot)
                      .filter(".tramvel"),
                  QStringList());
    }
}

// Three runs that end in FilesMissing: nothing provided, only the first of two files provided, and
// tables that cannot be closed.
TEST(Update, MissingFilesChangeNothingButWhatAnEarlierGroupReplaced) {
    {
        UpdateBench b;
        const auto before = contents(b.db.dir());
        b.dialogs.expect("  Error", kMissingStart + "los Instrumentos, Actos y/o Operaciones.");
        b.dialogs.expect("Atención", kNotCompleted);
        EXPECT_EQ(b.run("Ins"), UpdateStatus::FilesMissing);
        // The files are checked before anything closes: closeAll is never called, yet openAll
        // still runs once.
        EXPECT_EQ(b.closed, 0);
        EXPECT_EQ(b.opened, 1);
        EXPECT_EQ(contents(b.db.dir()), before);
        // No Back folder is created, since nothing was replaced.
        EXPECT_FALSE(QDir(b.db.dir()).exists("Back"));
    }
    {
        UpdateBench b;
        // Only the first group's file is provided; the second group's message names the
        // coefficients.
        const QByteArray indices = hashOf(b.provideShipped("TValores_indices_act"));
        const QByteArray coefficients = hashOf(tableFile(b.db, "TCoeficiente_x_indice"));
        b.dialogs.expect("  Error", kMissingStart + "los Coeficientes de Actualización.");
        b.dialogs.expect("Atención", kNotCompleted);
        EXPECT_EQ(b.run("Ind"), UpdateStatus::FilesMissing);
        // The first group's table stays replaced by the new file, while the second keeps its old
        // bytes.
        EXPECT_EQ(hashOf(tableFile(b.db, "TValores_indices_act")), indices);
        EXPECT_EQ(hashOf(tableFile(b.db, "TCoeficiente_x_indice")), coefficients);
        // Progress stopped after the first file.
        EXPECT_EQ(b.lastProgress, 1);
    }
    {
        // Tables that cannot be closed: told, nothing replaced, the tables opened again.
        UpdateBench b;
        b.provideShipped("TTipos_automotores");
        const auto before = contents(b.db.dir());
        // closeAll throws an EngineError; its text reaches the dialogs as an error, and the run
        // reports FilesMissing.
        b.hooks.closeAll = [] {
            throw store::EngineError("La tabla está en uso por otro programa.");
        };
        b.dialogs.expectError("La tabla está en uso por otro programa.");
        b.dialogs.expect("Atención", kNotCompleted);
        EXPECT_EQ(b.run("Tip"), UpdateStatus::FilesMissing);
        // The tables are opened again even though closing failed.
        EXPECT_EQ(b.opened, 1);
        EXPECT_EQ(contents(b.db.dir()), before);
    }
}

TEST(Update, AFailedCopyPutsBackEveryTableTheKindReplaced) {
    UpdateBench b;
    // Taken before the update file is placed; that file sits in the updates subfolder, which
    // contents() does not enter.
    const auto before = contents(b.db.dir());
    b.provideShipped("TAvaluos_automotores");
    // The second group's file is a regular file whose first read fails (the process's memory
    // at address 0): the copy fails part way.
    ASSERT_TRUE(QFile::link("/proc/self/mem", b.updatePath("TImpuesto_x_tabla.DB")));
    b.dialogs.expect("Atención", "Posible Disco Defectuso, intente nuevamente o cambie en disco");
    b.dialogs.expect("Atención", kNotCompleted);
    // The second copy fails, and the first group's table, already replaced, is put back too, so
    // the folder equals `before`.
    EXPECT_EQ(b.run("Ava"), UpdateStatus::CopyFailed);
    EXPECT_EQ(b.opened, 1);
    EXPECT_EQ(contents(b.db.dir()), before);
}

// Each case spoils the provided TActividades file in its own way. The refusal must come before
// closeAll, name the cause with the expected words, and leave no Back folder.
TEST(Update, AnUpdateFileWithAnotherKeyOrSchemaIsRefusedBeforeAnythingCloses) {
    struct Case {
        const char* what;
        std::function<void(const QString& path)> spoil;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"another key",
         [](const QString& p) {
             // The whole file is rewritten with the right schema but another key; the message must
             // mention the key ("clave").
             writeOtherKeyFile(
                 p, "PRAGMA key = 'otra'",
                 store::tableDef("TActividades").createTableSql().toUtf8().constData());
         },
         "clave"},
        {"an extra trigger",
         [](const QString& p) {
             // A good file with the right key gains only a trigger; the message must name it.
             sqlite3* raw = nullptr;
             sqlite3_open(p.toUtf8().constData(), &raw);
             const QByteArray key = "PRAGMA key = \"x'" + store::tableKeyHex() + "'\"";
             sqlite3_exec(raw, key.constData(), nullptr, nullptr, nullptr);
             sqlite3_exec(raw, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
             EXPECT_EQ(sqlite3_exec(raw,
                                    "CREATE TRIGGER t AFTER INSERT ON TActividades BEGIN "
                                    "DELETE FROM TActividades; END",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(raw);
         },
         "disparador t"},
        {"damaged pages", [](const QString& p) { damagePage(p, 3); }, "TACTIVIDADES.DB"},
        // The engine would refuse to attach it beside the UTF-8 tables: no command could open
        // the database again.
        {"text in UTF-16",
         [](const QString& p) {
             QFile::remove(p);
             sqlite3* raw = nullptr;
             sqlite3_open(p.toUtf8().constData(), &raw);
             const QByteArray key = "PRAGMA key = \"x'" + store::tableKeyHex() + "'\"";
             sqlite3_exec(raw, key.constData(), nullptr, nullptr, nullptr);
             sqlite3_exec(raw, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
             sqlite3_exec(raw, "PRAGMA encoding = 'UTF-16le'", nullptr, nullptr, nullptr);
             const auto& def = store::tableDef("TActividades");
             // Both the table and its indexes are created, so the text encoding is the only
             // difference from a shipped file.
             for (const QString& sql : QStringList{def.createTableSql()} + def.createIndexSql())
                 EXPECT_EQ(sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, nullptr),
                           SQLITE_OK);
             sqlite3_close(raw);
         },
         "UTF-16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpdateBench b;
        c.spoil(b.provideShipped("TActividades"));
        const auto before = contents(b.db.dir());
        // A Recorded dialog, so the refusal text is checked only for the words that matter.
        Recorded refusal;
        const UpdateStatus status = maintenance::runUpdate(*maintenance::findUpdateKind("Ins"),
                                                           b.db.dir(), refusal, b.hooks);
        EXPECT_EQ(status, UpdateStatus::FilesMissing);
        // Exactly two messages: the refusal under "  Error", then the closing notice.
        ASSERT_EQ(refusal.shown.size(), 2u);
        EXPECT_EQ(refusal.shown[0].first, "  Error");
        EXPECT_TRUE(refusal.shown[0].second.contains("No se reemplazó ninguna tabla"));
        EXPECT_TRUE(refusal.shown[0].second.contains(c.says))
            << refusal.shown[0].second.toStdString();
        EXPECT_EQ(refusal.shown[1], std::make_pair(QStringLiteral("Atención"), kNotCompleted));
        // Refused before anything closes, while openAll still runs once.
        EXPECT_EQ(b.closed, 0);
        EXPECT_EQ(b.opened, 1);
        EXPECT_EQ(contents(b.db.dir()), before);
        EXPECT_FALSE(QDir(b.db.dir()).exists("Back"));
    }
}

// The update runs through a real data module, whose closeAll and openAll serve as hooks, so the
// new parameter must be in force at once.
TEST(Update, NewParametersAreInForceAsSoonAsTheUpdateEnds) {
    fixtures::TestModule m;
    m.db.load("TParametros", store::shippedCsv(store::tableDef("TParametros")));
    store::TDModulo& dm = m.create();
    ASSERT_TRUE(dm.tablesOpen());
    EXPECT_EQ(dm.parametros.CORRIMIENTO_VENCIMIENTO, 15);
    QByteArray csv = store::shippedCsv(store::tableDef("TParametros"));
    // The pattern includes both commas, so only that constant's value field of exactly 15 changes;
    // if the shipped CSV lacks that text, the value stays 15 and the last check fails.
    csv.replace("CORRIMIENTO_VENCIMIENTO,15,", "CORRIMIENTO_VENCIMIENTO,21,");
    QDir(m.db.dir()).mkpath("actualizaciones");
    TestDatabase source;
    source.load("TParametros", csv);
    // A lower-case name, unlike the upper case that provide() uses; the update must still find it.
    QFile::copy(source.path("TParametros.DB"),
                QDir(m.db.dir()).filePath("actualizaciones/tparametros.db"));
    maintenance::UpdateHooks hooks;
    hooks.closeAll = [&dm] { dm.closeAll(); };
    hooks.openAll = [&dm] { dm.openAll(); };
    m.dialogs.expect("Atención", "Actualización Realizada con Exito.");
    EXPECT_EQ(
        maintenance::runUpdate(*maintenance::findUpdateKind("Par"), m.db.dir(), m.dialogs, hooks),
        UpdateStatus::Done);
    EXPECT_TRUE(dm.tablesOpen());
    // The new value is seen right after runUpdate, with no restart of the module.
    EXPECT_EQ(dm.parametros.CORRIMIENTO_VENCIMIENTO, 21);
}

// An update killed at each step of its swap, then the database opened as the program opens
// it: the kind's two tables are both the old files or both the new ones.
TEST(Update, AnUpdateKilledAtAnyStepLeavesTheOldOrTheNewTables) {
    // The number of steps at which the child was killed.
    int killPoints = 0;
    // Run `step` kills the child at the step-th call of the FileSwap hook. The loop ends with the
    // first run that finishes, that is, once `step` exceeds the number of hook calls.
    for (int step = 1;; ++step) {
        UpdateBench b;
        const QString indices = tableFile(b.db, "TValores_indices_act");
        const QString coefficients = tableFile(b.db, "TCoeficiente_x_indice");
        const QByteArray oldIndices = hashOf(indices), oldCoefficients = hashOf(coefficients);
        const QByteArray newIndices = hashOf(b.provideShipped("TValores_indices_act"));
        const QByteArray newCoefficients = hashOf(b.provideShipped("TCoeficiente_x_indice"));
        // Forked so that SIGKILL ends only the child, while the parent inspects the files it left.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Both groups' files are swapped in one step of the journal.
            store::FileSwap::setStepHook([step, calls = 0](int) mutable {
                // The call count lives in the mutable capture, so each run counts from zero.
                if (++calls == step) raise(SIGKILL);
            });
            Recorded quiet;
            // No hooks are set, so the child neither closes nor reopens anything.
            maintenance::UpdateHooks none;
            maintenance::runUpdate(*maintenance::findUpdateKind("Ind"), b.db.dir(), quiet, none);
            // _exit skips stack unwinding and exit handlers, so the child's copy of the bench does
            // not delete the folder the parent still checks.
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // Opening must succeed at every kill point. It runs before the digests are taken, so
        // whatever opening does to an unfinished swap is part of what is checked.
        store::Database opened(b.db.dir());
        ASSERT_NO_THROW(opened.open()) << "step " << step;
        opened.close();
        const QByteArray i = hashOf(tableFile(b.db, "TValores_indices_act"));
        const QByteArray c = hashOf(tableFile(b.db, "TCoeficiente_x_indice"));
        EXPECT_TRUE((i == oldIndices && c == oldCoefficients) ||
                    (i == newIndices && c == newCoefficients))
            << "step " << step;
        // A child that was not killed finished the update, so both tables must be new, and the
        // loop stops.
        if (!WIFSIGNALED(status)) {
            EXPECT_EQ(i, newIndices);
            EXPECT_EQ(c, newCoefficients);
            break;
        }
        ++killPoints;
    }
    EXPECT_GE(killPoints, 7); // the journal, two files out, two in, complete, cleaned up
}

// The admin commands in sequence: verificar fails on a damaged table, reparar rebuilds it,
// preparar-actualizacion and actualizar change a parameter, and a failed update writes only to
// standard error.
TEST(RepairUpdate, TheCommandLineVerifiesRepairsPreparesAndUpdates) {
    TestDatabase db;
    db.load("TMeses", months(3000));
    damagePage(db.path("TMeses.DB"), 100);
    const fixtures::AdminRun verified = fixtures::runAdmin({"verificar", "--dir", db.dir()});
    // verificar exits with 1 when any table is damaged, and lists each sound table as "Name: ok".
    EXPECT_EQ(verified.status, 1);
    EXPECT_TRUE(verified.out.contains("TAgentes: ok\n"));
    EXPECT_FALSE(verified.out.contains("TMeses: ok"));
    const fixtures::AdminRun repaired = fixtures::runAdmin({"reparar", "--dir", db.dir()});
    EXPECT_EQ(repaired.status, 0) << repaired.err.toStdString();
    EXPECT_TRUE(repaired.out.contains("TMESES: dañada, reconstruida:"));
    // The damaged table counts among the repaired, together with the sound ones.
    EXPECT_TRUE(repaired.out.contains("17 de 17 tablas reparadas."));
    EXPECT_EQ(fixtures::runAdmin({"verificar", "--dir", db.dir()}).status, 0);

    QTemporaryDir csvDir;
    const QString csv = QDir(csvDir.path()).filePath("parametros.csv");
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A single parameter row whose Vigencia_hasta is empty.
    f.write("Constante,Valor,Vigencia_desde,Vigencia_hasta\nCORRIMIENTO_VENCIMIENTO,9,200001,\n");
    f.close();
    const QString updates = QDir(db.dir()).filePath("actualizaciones");
    const fixtures::AdminRun prepared =
        fixtures::runAdmin({"preparar-actualizacion", "TParametros", csv, "--destino", updates});
    ASSERT_EQ(prepared.status, 0) << prepared.err.toStdString();
    const fixtures::AdminRun updated = fixtures::runAdmin({"actualizar", "Par", "--dir", db.dir()});
    EXPECT_EQ(updated.status, 0) << updated.err.toStdString();
    EXPECT_TRUE(updated.out.contains("Actualización Realizada con Exito."));
    const fixtures::AdminRun parameters = fixtures::runAdmin({"parametros", "--dir", db.dir()});
    EXPECT_TRUE(parameters.out.contains("CORRIMIENTO_VENCIMIENTO=9"))
        << parameters.out.toStdString();
    // No Tip file was prepared, so the update fails with status 1.
    const fixtures::AdminRun missing = fixtures::runAdmin({"actualizar", "Tip", "--dir", db.dir()});
    EXPECT_EQ(missing.status, 1);
    // A failed update says so on standard error, every message of the run with it.
    EXPECT_TRUE(missing.err.contains("los Tipos Automotores.")) << missing.err.toStdString();
    EXPECT_TRUE(missing.err.contains("No se ha completado la Actualización"));
    EXPECT_TRUE(missing.out.isEmpty()) << missing.out.toStdString();
    // An unknown kind code also exits with 1.
    EXPECT_EQ(fixtures::runAdmin({"actualizar", "Xyz", "--dir", db.dir()}).status, 1);
}

// Without --detalle, a refusal prints one line on standard error and the engine's words go to the
// log; with --detalle they go to standard error and the log gains nothing.
TEST(RepairUpdate, TheEngineWordsOfARefusalGoToTheLogUnlessAskedFor) {
    TestDatabase db;
    db.load("TMeses", months(3000));
    damagePage(db.path("TMeses.DB"), 100);
    const QTemporaryDir state;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The state folder is redirected, so the log lands at tramvel/tramvel.log inside the temporary
    // folder.
    environment.insert("XDG_STATE_HOME", state.path());
    const QString log = QDir(state.path()).filePath("tramvel/tramvel.log");
    const QString refusal =
        "tramvel-admin: La tabla TMeses está dañada: use Reparar Base de Datos.\n";
    const QStringList command{"exportar-tabla", "TMeses", "--dir", db.dir()};

    const fixtures::AdminRun plain = fixtures::runAdmin(command, environment);
    EXPECT_EQ(plain.status, 1);
    // Standard error holds only the one-line refusal.
    EXPECT_EQ(plain.err, refusal);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << log.toStdString();
    const QString logged = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(logged.contains("tramvel.engine: código 11 ")) << logged.toStdString();
    // The log keeps the engine code and the SQL that failed.
    EXPECT_TRUE(logged.contains("SELECT")) << logged.toStdString();
    f.close();

    const fixtures::AdminRun detailed =
        fixtures::runAdmin(command + QStringList{"--detalle"}, environment);
    EXPECT_EQ(detailed.status, 1);
    // With --detalle the engine words come first on standard error and the refusal last.
    EXPECT_TRUE(detailed.err.startsWith("tramvel.engine: código 11 "))
        << detailed.err.toStdString();
    EXPECT_TRUE(detailed.err.endsWith(refusal)) << detailed.err.toStdString();
    // The log has the same size as after the first run: the detailed run wrote nothing to it.
    EXPECT_EQ(QFileInfo(log).size(), logged.toUtf8().size());
}
