// SPDX-License-Identifier: GPL-3.0-or-later
// The layout version of the agent's table files: the exact check knows every version's
// schema, an open upgrades older files, and outside tools still read and write them.
#include "fixtures/AdminRun.h"
#include "fixtures/OlderFiles.h"
#include "fixtures/TestDatabase.h"
#include "maintenance/Backup.h"
#include "maintenance/Repair.h"
#include "maintenance/Restore.h"
#include "store/Connection.h"
#include "store/Crypto.h"
#include "store/Database.h"
#include "store/EngineError.h"
#include "store/SchemaCheck.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using fixtures::fileVersions;
using fixtures::makeVersionZero;

// The newest version of every file, as a new database has them.
std::map<QString, int> newest() {
    // Each table in the catalog belongs to a group: Agent tables are expected at
    // kAgentFileVersion, and every other table at 0, the user_version of a file that states none.
    std::map<QString, int> out;
    for (const store::TableDef& def : store::catalog())
        out[def.name] = def.group == store::Group::Agent ? store::kAgentFileVersion : 0;
    return out;
}

// Opens the file read-write and runs the statements in order, and the connection closes when the
// function returns; with an empty list the file is only opened and closed.
void exec(const QString& path, const QStringList& sql) {
    store::Connection conn(path, store::Connection::Mode::ReadWrite);
    for (const QString& s : sql)
        conn.exec(s);
}

// Returns the EngineError message that verifyFile raises for this table, or an empty string when
// the file passes. Any other exception type is not caught here and ends the test.
QString refusal(const QString& path, const QString& table) {
    try {
        store::Database::verifyFile(path, store::tableDef(table), false);
    } catch (const store::EngineError& e) {
        return e.message();
    }
    return {};
}

// In the second row Col01 is XYZ and Col02 is 987; the upgrade, shell and two-program tests search
// for these values. The shell test compares Fecha_operacion with '2019-01-01' and still finds row
// 11, so the day-first dates must be stored in ISO form once loaded.
const QByteArray kOperations =
    "Operacion_id,Agente_id,Numero_comprobante,Fecha_operacion,Col01,Col02,Anulado\n"
    "1,1,10,02/01/2019,ABC,123,N\n"
    "2,1,11,03/01/2019,XYZ,987,N\n";

TEST(FileVersion, NewFilesAreAtTheNewestVersionAndTheCheckKnowsEachVersionsSchemaOnly) {
    fixtures::TestDatabase db;
    // Compares the stored version of every file against the catalog, so an extra or missing file
    // also fails.
    EXPECT_EQ(fileVersions(db.dir()), newest());
    const QString ops = db.path("TOperaciones.DB");
    const QString decl = db.path("TDecl_juradas.DB");
    const QString meses = db.path("TMeses.DB");
    EXPECT_EQ(refusal(ops, "TOperaciones"), QString());

    // Each case spoils one file of a fresh database and names what the check says.
    const struct {
        const char* what;
        QString path, table;
        QStringList sql;
        const char* refused; // part of the message; empty when the file is accepted
    } cases[] = {
        {"the newest version whole", decl, "TDecl_juradas", {}, ""},
        {"a file of the first version", ops, "TOperaciones", {}, ""},
        {"the newest version without one of its indexes",
         ops,
         "TOperaciones",
         {"DROP INDEX indx_patente"},
         "le falta el índice indx_patente de la tabla TOperaciones."},
        {"the newest version without the table of export marks",
         decl,
         "TDecl_juradas",
         {"DROP TABLE TDecl_exportadas"},
         "le falta la tabla TDecl_exportadas de la tabla TDecl_juradas."},
        {"the first version with an index of the newest",
         ops,
         "TOperaciones",
         {"PRAGMA user_version = 0"},
         "contiene el índice indx_"},
        {"a version this program does not know",
         ops,
         "TOperaciones",
         {"PRAGMA user_version = 2"},
         "fue creado por una versión más nueva del programa (versión 2 de sus tablas; este "
         "programa conoce hasta la 1). Actualice el programa para usarlo."},
        {"a reference file as made", meses, "TMeses", {}, ""},
        {"a reference file that states a version",
         db.path("TParametros.DB"),
         "TParametros",
         {"PRAGMA user_version = 1"},
         "fue creado por una versión más nueva del programa"},
        {"a negative version",
         decl,
         "TDecl_juradas",
         {"PRAGMA user_version = -1"},
         "declara una versión de sus tablas que no existe (-1)."},
    };
    // Each case spoils a copy in its own temporary directory, so the fresh database stays
    // untouched and no case sees another's change.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir copy;
        const QString spoiled = QDir(copy.path()).filePath(QFileInfo(c.path).fileName());
        // QFile::copy never overwrites, but the new temporary directory is empty, so a failure
        // here means the source file could not be read.
        ASSERT_TRUE(QFile::copy(c.path, spoiled));
        // Only this case replaces the copy with TOperaciones from a newly created database turned
        // back to version zero; its sql list is empty, so exec below just opens it.
        if (QLatin1String(c.what) == QLatin1String("a file of the first version")) {
            // Back to the first layout, as an earlier program made it.
            QTemporaryDir older;
            store::Database::createFiles(QDir(older.path()).filePath("Base"));
            makeVersionZero(QDir(older.path()).filePath("Base"));
            // The fresh copy must be removed first, because QFile::copy refuses to replace an
            // existing file.
            QFile::remove(spoiled);
            ASSERT_TRUE(QFile::copy(QDir(older.path()).filePath("Base/TOperaciones.DB"), spoiled));
        }
        exec(spoiled, c.sql);
        const QString message = refusal(spoiled, c.table);
        // An empty refused string means the file must be accepted. Otherwise the message only has
        // to contain that part, so the rest of the message is not compared.
        if (*c.refused == '\0')
            EXPECT_EQ(message, QString());
        else
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.refused))) << message.toStdString();
    }
}

// An open refuses a file of a newer program with the same words, and changes nothing.
TEST(FileVersion, AnOpenRefusesAFileOfANewerProgram) {
    fixtures::TestDatabase db;
    // 7 is above any version the program knows, so the version alone must make the open refuse
    // this file.
    exec(db.path("TRetenidos.DB"), {"PRAGMA user_version = 7"});
    try {
        db.open();
        // ADD_FAILURE records the failure but does not stop the test, so the version check below
        // still runs when the open wrongly succeeds.
        ADD_FAILURE() << "opened";
    } catch (const store::EngineError& e) {
        EXPECT_TRUE(e.message().startsWith("Archivo "));
        EXPECT_TRUE(e.message().contains("TRetenidos.DB: fue creado por una versión más nueva"))
            << e.message().toStdString();
    }
    // The version is read back from the file, so any write made during the refused open would show
    // here.
    EXPECT_EQ(fileVersions(db.dir())["TRetenidos"], 7);
}

TEST(FileVersion, AnOpenUpgradesFilesOfTheFirstVersionKeepingTheirRows) {
    fixtures::TestDatabase db;
    // Rows are loaded before the downgrade so that the upgrade has data it must carry over.
    db.load("TOperaciones", kOperations);
    makeVersionZero(db.dir());
    for (const auto& [table, version] : fileVersions(db.dir()))
        EXPECT_EQ(version, 0) << table.toStdString();
    {
        const auto open = db.open();
        // Finding the row whose Col02 is 987 shows that the upgrade copied the rows instead of
        // recreating an empty table.
        store::Statement count(open->connection(store::Group::Agent),
                               "SELECT count(*) FROM TOperaciones WHERE Col02 = '987'");
        ASSERT_TRUE(count.step());
        EXPECT_EQ(count.columnInt(0), 1);
    }
    EXPECT_EQ(fileVersions(db.dir()), newest());
    // Each upgraded file must also pass the exact check for its own table, not only carry the new
    // number.
    for (const store::TableDef& def : store::catalog())
        EXPECT_EQ(refusal(db.path(def.fileName()), def.name), QString()) << def.name.toStdString();
    // Opening again finds nothing to do.
    const QDateTime before = QFileInfo(db.path("TOperaciones.DB")).lastModified();
    db.open();
    EXPECT_EQ(QFileInfo(db.path("TOperaciones.DB")).lastModified(), before);
}

// Debian's sqlcipher shell, an outside tool of 2016, reads an upgraded file and writes it with
// the key the program gives every file; the program then opens what the shell wrote.
TEST(FileVersion, TheSqlcipherShellReadsAndWritesUpgradedFiles) {
    fixtures::TestDatabase db;
    db.load("TOperaciones", kOperations);
    makeVersionZero(db.dir());
    db.open();
    // The key is given as a raw hex literal in the x'...' form, so sqlcipher uses it directly
    // instead of deriving a key from a passphrase.
    const QByteArray key = "PRAGMA key = \"x'" + store::tableKeyHex() + "'\";\n";
    const auto shell = [&](const char* file, const QByteArray& sql) {
        QProcess p;
        p.start("sqlcipher", {db.path(file)});
        EXPECT_TRUE(p.waitForStarted());
        // Every statement goes to the shell's standard input after the key. The shell must open
        // the files with these compatibility settings, so the test fails if the program writes
        // them any other way.
        p.write(key + "PRAGMA cipher_compatibility = 3;\n" + sql);
        // Closing standard input ends the shell's input, so it exits after the last statement.
        // Without this, waitForFinished would wait until its timeout.
        p.closeWriteChannel();
        p.waitForFinished();
        // Any output on standard error, such as a wrong key or a rejected statement, fails the
        // call.
        EXPECT_EQ(p.readAllStandardError(), QByteArray());
        return p.readAllStandardOutput().trimmed();
    };
    // The expected output is user_version 1, then "ok", then only comprobante 11. 'xy%' matches
    // XYZ because SQLite's LIKE ignores ASCII case, and '2019-01-03' >= '2019-01-01' holds only
    // because the date is stored in ISO form.
    EXPECT_EQ(shell("TOperaciones.DB", "PRAGMA user_version;\nPRAGMA integrity_check;\n"
                                       "SELECT Numero_comprobante FROM TOperaciones WHERE Col01 "
                                       "LIKE 'xy%' AND Fecha_operacion >= '2019-01-01';\n"),
              "1\nok\n11");
    // The export mark is written into TDecl_exportadas, which lives inside TDecl_juradas.DB, so
    // the shell reaches it with no schema name.
    shell("TDecl_juradas.DB",
          "INSERT INTO TDecl_exportadas VALUES (1, 2019, 3, '2019-04-10');\n"
          "INSERT INTO TDecl_juradas (Agente_id, Anio, Anticipo) VALUES (1, 2019, 3);\n");
    EXPECT_EQ(shell("TDecl_juradas.DB", "SELECT count(*) FROM TDecl_exportadas;\n"), "1");
    const auto open = db.open();
    // The program reaches the same table as TDecl_juradas.TDecl_exportadas, so the agent
    // connection has this file attached under the schema name TDecl_juradas.
    store::Statement marks(open->connection(store::Group::Agent),
                           "SELECT Anio FROM TDecl_juradas.TDecl_exportadas");
    ASSERT_TRUE(marks.step());
    EXPECT_EQ(marks.columnInt(0), 2019);
}

// Two programs started together on a database of the first version: one upgrades each file,
// the other waits for its lock and finds the new version.
TEST(FileVersion, TwoProgramsOpeningTogetherUpgradeEachFileOnce) {
    QTemporaryDir root;
    std::map<QString, QByteArray> tables = fixtures::altaTables();
    tables["TOperaciones"] = kOperations;
    // The database is built by import into its own temporary root instead of a TestDatabase
    // fixture, so that the two processes can be pointed at a directory.
    const QString dir = fixtures::importedDatabase(root.path(), tables);
    makeVersionZero(dir);
    QList<QProcess*> programs;
    // Both processes start before either is waited on, so their opens overlap.
    for (int i = 0; i < 2; ++i) {
        auto* p = new QProcess;
        p->start(QStringLiteral(TRAMVEL_ADMIN_BIN), {"buscar", "--dir", dir, "--patente", "xyz"});
        programs << p;
    }
    for (QProcess* p : programs) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        // The two-row table holds XYZ only in comprobante 11, and each program prints it padded to
        // ten digits. Both programs must find it, whichever of them upgraded the file.
        EXPECT_TRUE(p->readAllStandardOutput().contains("\"comprobante\":\"0000000011\""));
        delete p;
    }
    // Every file ends at the newest version after both runs, so neither program left a file half
    // upgraded.
    EXPECT_EQ(fileVersions(dir), newest());
}

// An archive of the first version is accepted by a restore and upgraded at the next open; a
// repair rebuilds a file of either version at the newest, keeping the export marks.
TEST(FileVersion, RestoredArchivesAndRepairedFilesOfTheFirstVersionEndAtTheNewest) {
    fixtures::TestDatabase older;
    older.load("TOperaciones", kOperations);
    older.load("TDecl_juradas", "Agente_id,Anio,Anticipo\n1,2019,3\n");
    // The database is downgraded before archiving, so the archive holds only version-zero files.
    makeVersionZero(older.dir());
    QTemporaryDir place;
    const QString archive = QDir(place.path()).filePath("viejo.zip");
    maintenance::writeVerifiedArchive(older.dir(), archive);

    fixtures::TestDatabase db;
    maintenance::restoreDatabase(archive, db.dir(), QDateTime::currentDateTime());
    // The restore leaves the file at version zero; only the open below raises it.
    EXPECT_EQ(fileVersions(db.dir())["TOperaciones"], 0);
    db.open();
    EXPECT_EQ(fileVersions(db.dir()), newest());

    // The mark is inserted before the repairs so that the final query can show the repair of
    // TDecl_juradas kept it.
    exec(db.path("TDecl_juradas.DB"),
         {"INSERT INTO TDecl_exportadas VALUES (1, 2019, 3, '2019-04-10')"});
    for (const QString& table : {QStringLiteral("TDecl_juradas"), QStringLiteral("TOperaciones")}) {
        const maintenance::TableRepair r = maintenance::repairTable(db.dir(), table);
        EXPECT_TRUE(r.repaired) << r.failure.toStdString();
    }
    // This repair runs on the database that is still at version zero. rowsSaved 2 is the two rows
    // of kOperations, and the file comes back at kAgentFileVersion.
    const maintenance::TableRepair r = maintenance::repairTable(older.dir(), "TOperaciones");
    EXPECT_TRUE(r.repaired) << r.failure.toStdString();
    EXPECT_EQ(r.rowsSaved, 2);
    EXPECT_EQ(fileVersions(db.dir()), newest());
    EXPECT_EQ(fileVersions(older.dir())["TOperaciones"], store::kAgentFileVersion);
    const auto open = db.open();
    store::Statement marks(open->connection(store::Group::Agent),
                           "SELECT Fecha_exportacion FROM TDecl_juradas.TDecl_exportadas");
    ASSERT_TRUE(marks.step());
    EXPECT_EQ(marks.column(0).asDate(), QDate(2019, 4, 10));
}

} // namespace
