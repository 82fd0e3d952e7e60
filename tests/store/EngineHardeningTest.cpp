// SPDX-License-Identifier: GPL-3.0-or-later
// Table files and inputs that come from outside: crafted schemas, overflowing numbers,
// damaged pages, clashing names, and the creation of a new database.
#include "fixtures/AdminRun.h"
#include "fixtures/TestDatabase.h"
#include "store/Connection.h"
#include "store/Crypto.h"
#include "store/Database.h"
#include "store/DatabaseInit.h"
#include "store/EngineError.h"
#include "store/OutsideFile.h"
#include "store/Query.h"
#include "store/Table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using fixtures::runAdmin;
using fixtures::TestDatabase;
using store::Database;
using store::EngineError;

namespace {

// Runs SQL on a table file as an outside tool with the raw key could, without the checks of
// the program's connections (writable schema included).
void tamper(const QString& path, const QStringList& statements) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    const QByteArray key = "PRAGMA key = \"x'" + store::tableKeyHex() + "'\"";
    QStringList all{QString::fromLatin1(key), QStringLiteral("PRAGMA cipher_compatibility = 3"),
                    QStringLiteral("PRAGMA writable_schema = ON")};
    all += statements;
    for (const QString& sql : all) {
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, &err), SQLITE_OK)
            << sql.toStdString() << ": " << (err ? err : "");
        sqlite3_free(err);
    }
    sqlite3_close(raw);
}

// What the engine's own integrity_check says of a file, through the raw key.
QString engineIntegrity(const QString& path) {
    sqlite3* raw = nullptr;
    sqlite3_open(path.toUtf8().constData(), &raw);
    const QByteArray key = "PRAGMA key = \"x'" + store::tableKeyHex() + "'\"";
    sqlite3_exec(raw, key.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(raw, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
    QString answer;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(raw, "PRAGMA integrity_check(1)", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        answer = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return answer;
}

QString openError(const QString& dir) {
    try {
        Database db(dir);
        db.open();
    } catch (const EngineError& e) {
        return e.message();
    }
    return {};
}

// A shell script standing in for the checker program.
QString writeScript(const QTemporaryDir& tmp, const char* name, const char* body) {
    const QString path = QDir(tmp.path()).filePath(QString::fromLatin1(name));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QByteArray("#!/bin/sh\n") + body + "\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    return path;
}

int rowCount(const TestDatabase& db, const QString& table) {
    auto conn = db.open();
    store::Query q(*conn, QStringLiteral("select count(*) from %1").arg(table));
    q.open();
    return static_cast<int>(q.value(0).asInt());
}

} // namespace

// Every row of a file's schema must be what the catalogue creates; anything else refuses
// the file, naming what differs, before a single row is written.
TEST(EngineHardening, SchemasThatDifferFromTheCatalogueAreRefused) {
    struct Case {
        const char* what;
        const char* table;
        QStringList statements;
        const char* named; // a word the refusal must contain
    };
    const std::vector<Case> cases = {
        {"a trigger stored with type index",
         "TMeses",
         {"INSERT INTO sqlite_master VALUES ('index', 'limpia', 'TMeses', 0, "
          "'CREATE TRIGGER limpia AFTER INSERT ON TMeses BEGIN DELETE FROM TMeses; END')"},
         "estructura"},
        {"a plain trigger",
         "TMeses",
         {"CREATE TRIGGER borra BEFORE UPDATE ON TMeses BEGIN DELETE FROM TMeses; END"},
         "borra"},
        {"an extra table", "TMeses", {"CREATE TABLE extra (x)"}, "extra"},
        {"a view", "TMeses", {"CREATE VIEW vista AS SELECT 1"}, "vista"},
        {"the primary key dropped",
         "TMeses",
         {"UPDATE sqlite_master SET sql = 'CREATE TABLE \"TMeses\" (\"Nro_mes\" SMALLINT, "
          "\"Mes\" TEXT)' WHERE name = 'TMeses'",
          "DELETE FROM sqlite_master WHERE name LIKE 'sqlite_autoindex%'"},
         "TMeses"},
        {"an index missing",
         "TRetenidos",
         {"DROP INDEX \"indx_razon_social\""},
         "indx_razon_social"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase db;
        db.load("TMeses", "Nro_mes,Mes\n1,Enero\n2,Febrero\n");
        tamper(db.path(QString::fromLatin1(c.table) + ".DB"), c.statements);
        const QString why = openError(db.dir());
        EXPECT_TRUE(why.contains(QString::fromLatin1(c.table) + ".DB")) << why.toStdString();
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.named))) << why.toStdString();
        EXPECT_THROW(Database::verifyFile(db.path(QString::fromLatin1(c.table) + ".DB"),
                                          store::tableDef(QString::fromLatin1(c.table)), true),
                     EngineError);
    }
}

// A table file must be what the program makes, in every property the engine does not check
// by itself: another text encoding, journal or page layout, bytes past its last page, values
// that break their column's CHECK or kind (a read-only open does not enforce CHECK). Each is
// refused by the check of outside files and by `verificar`, naming what is wrong.
TEST(EngineHardening, TableFilesWithPropertiesOurFilesNeverHaveAreRefused) {
    const QString unchecked = QStringLiteral("PRAGMA ignore_check_constraints = ON");
    const auto appended = [](qsizetype bytes) {
        return [bytes](const QString& path) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write(QByteArray(bytes, '\x07'));
        };
    };
    const auto& meses = store::tableDef("TMeses");
    QStringList utf16{QStringLiteral("PRAGMA encoding = 'UTF-16le'"), meses.createTableSql()};
    utf16 += meses.createIndexSql();
    utf16 << QStringLiteral("INSERT INTO TMeses VALUES (1, 'ENERO')");
    const struct Case {
        const char* what;
        const char* table;
        QStringList statements;
        std::function<void(const QString&)> change;
        const char* named;
    } cases[] = {
        {"text in UTF-16", "TMeses", utf16, nullptr, "UTF-16"},
        {"a WAL journal", "TMeses", {"PRAGMA journal_mode = WAL"}, nullptr, "WAL"},
        {"auto-vacuum", "TMeses", {"PRAGMA auto_vacuum = FULL", "VACUUM"}, nullptr, "compactación"},
        {"a page of garbage appended", "TMeses", {}, appended(1024), "bytes"},
        {"a few bytes appended", "TMeses", {}, appended(7), "bytes"},
        {"a text longer than its column",
         "TMeses",
         {unchecked, "UPDATE TMeses SET Mes = printf('%.300c', 'X') WHERE Nro_mes = 2"},
         nullptr,
         "Mes"},
        {"a text where a number goes",
         "TMeses",
         {unchecked, "UPDATE TMeses SET Nro_mes = 'abc' WHERE Nro_mes = 2"},
         nullptr,
         "Nro_mes"},
        {"a text where an amount goes",
         "TCoeficiente_x_indice",
         {"UPDATE TCoeficiente_x_indice SET VALOR = 'abc'"},
         nullptr,
         "VALOR"},
        {"an infinite amount",
         "TCoeficiente_x_indice",
         {"UPDATE TCoeficiente_x_indice SET VALOR = 9e999"},
         nullptr,
         "VALOR"},
        {"a day no calendar has",
         "TCoeficiente_x_indice",
         {"UPDATE TCoeficiente_x_indice SET mes = '2024-02-30'"},
         nullptr,
         "mes"},
        {"a number where a date goes",
         "TCoeficiente_x_indice",
         {"UPDATE TCoeficiente_x_indice SET mes = 20240101"},
         nullptr,
         "mes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase db;
        db.load("TMeses", "Nro_mes,Mes\n1,ENERO\n2,FEBRERO\n");
        db.load("TCoeficiente_x_indice", "mes,VALOR\n01/01/2024,1.5\n");
        const QString table = QString::fromLatin1(c.table);
        const QString file = db.path(table + ".DB");
        const auto& def = store::tableDef(table);
        ASSERT_NO_THROW(Database::verifyFile(file, def, true));
        if (c.statements.startsWith(utf16.first())) QFile::remove(file);
        tamper(file, c.statements);
        if (c.change) c.change(file);
        try {
            Database::verifyFile(file, def, true);
            ADD_FAILURE() << "the file was accepted";
        } catch (const EngineError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.named)))
                << e.message().toStdString();
        }
        const fixtures::AdminRun verified = runAdmin({"verificar", "--dir", db.dir()});
        EXPECT_EQ(verified.status, 1);
        const QString said = QString::fromUtf8(verified.out);
        const QString line = said.mid(said.indexOf(table + ": ")).section(u'\n', 0, 0);
        EXPECT_TRUE(line.contains(QString::fromUtf8(c.named))) << said.toStdString();
    }
}

// A file the program cannot open is not sound, though it has no damaged page.
TEST(EngineHardening, VerificarRefusesAnEmptyTableFile) {
    TestDatabase db;
    QFile(db.path("TMeses.DB")).resize(0);
    const fixtures::AdminRun verified = runAdmin({"verificar", "--dir", db.dir()});
    EXPECT_EQ(verified.status, 1);
    EXPECT_TRUE(verified.out.contains("TMeses: dañada: Archivo")) << verified.out.toStdString();
    EXPECT_FALSE(verified.out.contains("TMeses: ok")) << verified.out.toStdString();
}

// A unique index holds any number of keys with a NULL in them: two parties without a document
// type and with the same number lie side by side in indx_documento, and the file is sound.
TEST(EngineHardening, UniqueKeysWithANullMayRepeat) {
    TestDatabase db;
    db.load("TRetenidos", "Retenido_id,Razon_social,Tipo_doc,Cuit_doc\n"
                          "1,PEÑA JOSÉ,,12345678\n2,PEREZ JUAN,D,12345678\n3,OTRO,,12345678\n");
    EXPECT_EQ(engineIntegrity(db.path("TRetenidos.DB")), QLatin1String("ok"));
    EXPECT_NO_THROW(
        Database::verifyFile(db.path("TRetenidos.DB"), store::tableDef("TRetenidos"), true));
}

// The check of a file from outside proves, in one pass over each index, what the engine's
// integrity_check proves by looking every row up: an index changed behind its table's back is
// refused, as the engine's check refuses it. The index is hidden from the schema while its
// table changes, then put back as it was.
TEST(EngineHardening, IndexesThatNoLongerMatchTheirRowsAreRefused) {
    const QString hide = QStringLiteral(
        "CREATE TABLE escondido AS SELECT * FROM sqlite_master WHERE name = 'indx_documento'; "
        "DELETE FROM sqlite_master WHERE name = 'indx_documento'");
    const QString putBack =
        QStringLiteral("CREATE TEMP TABLE t AS SELECT * FROM escondido; DROP TABLE escondido; "
                       "INSERT INTO sqlite_master SELECT * FROM t");
    const QString notUnique = QStringLiteral(
        "UPDATE sqlite_master SET sql = replace(sql, 'UNIQUE ', '') WHERE name = 'indx_documento'");
    const QString uniqueAgain = QStringLiteral(
        "UPDATE sqlite_master SET sql = replace(sql, 'CREATE INDEX', 'CREATE UNIQUE INDEX') "
        "WHERE name = 'indx_documento'");
    const struct {
        const char* what;
        QString before, change, after;
    } cases[] = {
        {"a row the index lacks", hide,
         "INSERT INTO TRetenidos (Retenido_id, Razon_social, Tipo_doc, Cuit_doc) "
         "VALUES (3, 'GÓMEZ ÑANDÚ', 'D', '23456789')",
         putBack},
        {"an entry whose row is gone", hide, "DELETE FROM TRetenidos WHERE Retenido_id = 2",
         putBack},
        {"an entry with another key", hide,
         "UPDATE TRetenidos SET Cuit_doc = '99999999' WHERE Retenido_id = 2", putBack},
        {"a unique key twice", notUnique,
         "INSERT INTO TRetenidos (Retenido_id, Razon_social, Tipo_doc, Cuit_doc) "
         "VALUES (3, 'OTRO', 'D', '12345678')",
         uniqueAgain},
    };
    const auto& def = store::tableDef("TRetenidos");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase db;
        db.load("TRetenidos", "Retenido_id,Razon_social,Tipo_doc,Cuit_doc\n"
                              "1,ZAPATERIA QUIMERA,C,20123456786\n2,PEREZ JUAN,D,12345678\n");
        const QString file = db.path("TRetenidos.DB");
        EXPECT_NO_THROW(Database::verifyFile(file, def, true));
        tamper(file, c.before.split(u';'));
        tamper(file, {c.change});
        tamper(file, c.after.split(u';'));
        EXPECT_NE(engineIntegrity(file), QLatin1String("ok"));
        try {
            Database::verifyFile(file, def, true);
            ADD_FAILURE() << "the file was accepted";
        } catch (const EngineError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("dañado")))
                << e.message().toStdString();
        }
    }
}

// A crafted schema must never take the program down: the check of an outside file runs in a
// child process, and whatever the child does, the file is refused with a message.
TEST(EngineHardening, OutsideFilesAreCheckedInAChildAndRefusedWhateverItDoes) {
    TestDatabase db;
    tamper(db.path("TParametros.DB"),
           {"UPDATE sqlite_master SET sql = 'CREATE TABLE \"TParametros\" AS SELECT "
            "zeroblob(1000000000) AS x' WHERE name = 'TParametros'"});
    const auto& def = store::tableDef("TParametros");
    EXPECT_THROW(store::verifyOutsideFile(db.path("TParametros.DB"), def), EngineError);
    const fixtures::AdminRun run = runAdmin({"parametros", "--dir", db.dir()});
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("TParametros.DB")) << run.err.toStdString();

    TestDatabase sound;
    EXPECT_NO_THROW(store::verifyOutsideFile(sound.path("TMeses.DB"), store::tableDef("TMeses")));

    // A checker that dies by a signal or hangs stands for an engine fault on a hostile file.
    QTemporaryDir tmp;
    const QString crash = writeScript(tmp, "crash.sh", "kill -SEGV $$");
    try {
        store::verifyOutsideFile(sound.path("TMeses.DB"), store::tableDef("TMeses"), crash);
        ADD_FAILURE() << "a crashing check accepted the file";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.message().contains("TMeses.DB")) << e.message().toStdString();
    }
    const QString hang = writeScript(tmp, "hang.sh", "exec sleep 30");
    EXPECT_THROW(
        store::verifyOutsideFile(sound.path("TMeses.DB"), store::tableDef("TMeses"), hang, 300),
        EngineError);
}

// Several files go to one child; whatever stops it, the refusal names the file it was on.
TEST(EngineHardening, OneChildChecksSeveralFilesAndNamesTheOneRefused) {
    TestDatabase db;
    tamper(db.path("TParametros.DB"), {"CREATE TRIGGER t AFTER INSERT ON TParametros BEGIN "
                                       "SELECT 1; END"});
    const auto file = [&db](const char* table) {
        return store::OutsideFile{db.path(QString::fromLatin1(table) + ".DB"),
                                  &store::tableDef(QString::fromLatin1(table))};
    };
    EXPECT_NO_THROW(store::verifyOutsideFiles({file("TMeses"), file("TAgentes")}));
    try {
        store::verifyOutsideFiles({file("TMeses"), file("TParametros"), file("TAgentes")});
        ADD_FAILURE() << "a file with a trigger was accepted";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.message().contains("TParametros.DB")) << e.message().toStdString();
    }

    // A checker that dies, or hangs, on the second file: the second file is named.
    QTemporaryDir tmp;
    const QString second = db.path("TAgentes.DB");
    const struct {
        const char* what;
        const char* body;
        int timeoutMs;
    } stops[] = {
        {"crash", "echo \"verificando $3\"; echo \"verificando $5\"; kill -SEGV $$", 120000},
        {"hang", "echo \"verificando $3\"; echo \"verificando $5\"; exec sleep 30", 300}};
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.what);
        const QString checker = writeScript(tmp, stop.what, stop.body);
        try {
            store::verifyOutsideFiles({file("TMeses"), file("TAgentes")}, checker, stop.timeoutMs);
            ADD_FAILURE() << "the files were accepted";
        } catch (const EngineError& e) {
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(second)))
                << e.message().toStdString();
        }
    }
}

// A large set is shared among children by size; whichever child finishes first, the refusal
// told is that of the first refused file in the order given.
TEST(EngineHardening, FilesSharedAmongChildrenNameTheFirstRefusedInOrder) {
    TestDatabase db;
    for (const char* table : {"TParametros", "TMeses"})
        tamper(db.path(QString::fromLatin1(table) + ".DB"),
               {QStringLiteral("CREATE TRIGGER t AFTER INSERT ON %1 BEGIN SELECT 1; END")
                    .arg(QLatin1String(table))});
    const auto file = [&db](const char* table) {
        return store::OutsideFile{db.path(QString::fromLatin1(table) + ".DB"),
                                  &store::tableDef(QString::fromLatin1(table))};
    };
    const auto refusal = [](const std::vector<store::OutsideFile>& files) {
        try {
            store::OutsideFilesCheck(files, store::checkerProgram(), 120000, 0).finish();
        } catch (const EngineError& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(refusal({file("TAgentes"), file("TActividades"), file("TRetenidos")}), QString());
    const struct {
        std::vector<store::OutsideFile> files;
        const char* named;
    } cases[] = {
        {{file("TAgentes"), file("TParametros"), file("TMeses"), file("TActividades")},
         "TParametros.DB"},
        {{file("TMeses"), file("TAgentes"), file("TActividades"), file("TParametros")},
         "TMeses.DB"},
    };
    for (const auto& c : cases) {
        const QString why = refusal(c.files);
        EXPECT_TRUE(why.contains(QLatin1String(c.named))) << why.toStdString();
    }
}

// A caller may write the files only as their child is about to start, as a restore extracts
// its archive: each file is handed over once, in the share of its child, the largest declared
// file's share first, and what was written then is what is checked.
TEST(EngineHardening, EachShareIsWrittenJustBeforeItsChildStarts) {
    TestDatabase db;
    tamper(db.path("TMeses.DB"),
           {QStringLiteral("CREATE TRIGGER t AFTER INSERT ON TMeses BEGIN SELECT 1; END")});
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "sound");
        QTemporaryDir staging;
        const auto file = [&staging](const char* table, qint64 declared) {
            return store::OutsideFile{
                QDir(staging.path()).filePath(QString::fromLatin1(table) + ".DB"),
                &store::tableDef(QString::fromLatin1(table)), declared};
        };
        const char* third = damaged ? "TMeses" : "TActividades";
        const std::vector<store::OutsideFile> files{
            file("TAgentes", 1 << 20), file("TRetenidos", 64 << 20), file(third, 2 << 20)};
        std::vector<QStringList> handed;
        QString why;
        try {
            store::OutsideFilesCheck check(files, store::checkerProgram(), 120000, 0,
                                           [&](const std::vector<store::OutsideFile>& share) {
                                               QStringList names;
                                               for (const store::OutsideFile& f : share) {
                                                   const QString name =
                                                       QFileInfo(f.path).fileName();
                                                   EXPECT_FALSE(QFile::exists(f.path))
                                                       << "handed over twice";
                                                   EXPECT_TRUE(QFile::copy(db.path(name), f.path));
                                                   names << name;
                                               }
                                               handed.push_back(names);
                                           });
            check.finish();
        } catch (const EngineError& e) {
            why = e.message();
        }
        ASSERT_FALSE(handed.empty());
        EXPECT_EQ(handed.front().front(), QStringLiteral("TRetenidos.DB"));
        QStringList all;
        for (const QStringList& share : handed)
            all += share;
        all.sort();
        QStringList expected{"TAgentes.DB", "TRetenidos.DB", QString::fromLatin1(third) + ".DB"};
        expected.sort();
        EXPECT_EQ(all, expected);
        EXPECT_EQ(why.contains(QStringLiteral("TMeses.DB")), damaged) << why.toStdString();
    }
}

// A number beyond the range of a double is refused with its text wherever it is typed in,
// never stored as an infinity.
TEST(EngineHardening, OverflowingNumbersAreRefusedInEveryInput) {
    TestDatabase db;
    db.load("TParametros", "Constante,Valor\nPORCENTAJE_MINIMO_LEGAL,1e309\n");
    QTemporaryDir shipped;
    ASSERT_EQ(runAdmin({"init", shipped.path()}).status, 0);
    struct Case {
        const char* what;
        QStringList args;
    };
    const std::vector<Case> cases = {
        {"parametros", {"parametros", "--dir", db.dir()}},
        {"monto", {"monto", "1e309"}},
        {"importe", {"importe", "-1e309"}},
        {"calcular --importe",
         {"calcular", "--dir", shipped.path(), "--fecha", "15/06/2026", "--actividad", "0000001",
          "--importe", "1e309", "--porcentaje", "100", "--hoy", "15/06/2026"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fixtures::AdminRun run = runAdmin(c.args);
        EXPECT_EQ(run.status, 1) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains("1e309")) << run.err.toStdString();
        EXPECT_FALSE(run.out.contains("inf")) << run.out.toStdString();
    }
}

TEST(EngineHardening, OverflowingNumbersInACsvAreRefusedWithTheirLine) {
    TestDatabase db;
    try {
        db.load("TCotizaciones_monedas",
                "moneda,fecha_desde,COTIZACION\n$A,01/01/2024,2.5\n$B,01/01/2024,1e309\n");
        ADD_FAILURE() << "an infinite rate was imported";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.message().contains("3")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("1e309")) << e.message().toStdString();
    }
    EXPECT_EQ(rowCount(db, "TCotizaciones_monedas"), 0);
}

// The engine's own words never reach the user: a damaged page names the table and what to do.
TEST(EngineHardening, ADamagedPageIsReportedInSpanishNamingTheTable) {
    TestDatabase db;
    QByteArray csv = "Nro_mes,Mes\n";
    for (int i = 1; i <= 2000; ++i)
        csv += QByteArray::number(i) + ",MES DE PRUEBA " + QByteArray::number(i) + "\n";
    db.load("TMeses", csv);
    QFile f(db.path("TMeses.DB"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_GT(f.size(), 8 * 1024);
    f.seek(4 * 1024 + 100);
    f.write(QByteArray(300, '\x5a'));
    f.close();
    try {
        auto conn = db.open();
        store::Query q(*conn, "select count(*), max(length(Mes)) from TMeses");
        q.open();
        ADD_FAILURE() << "a damaged table was read";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("La tabla TMeses está dañada: use Reparar Base de Datos."));
        EXPECT_EQ(e.code(), EngineError::Damaged);
    }
}

TEST(EngineHardening, TwoFilesOfOneTableDifferingInCaseAreRefused) {
    TestDatabase db;
    ASSERT_TRUE(QFile::copy(db.path("TOperaciones.DB"), db.path("toperaciones.db")));
    const QString why = openError(db.dir());
    EXPECT_TRUE(why.contains("TOperaciones.DB")) << why.toStdString();
    EXPECT_TRUE(why.contains("toperaciones.db")) << why.toStdString();
}

// A run killed while it creates the database leaves no directory behind, or a whole one; the
// next attempt starts over from a clean slate.
TEST(EngineHardening, AKilledInitLeavesNothingHalfMadeAndARetrySucceeds) {
    QTemporaryDir tmp;
    const QString dir = QDir(tmp.path()).filePath("Base");
    for (const int delayMs : {5, 40, 120}) {
        QDir(dir).removeRecursively();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            execl(TRAMVEL_ADMIN_BIN, TRAMVEL_ADMIN_BIN, "init", dir.toUtf8().constData(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        usleep(static_cast<useconds_t>(delayMs) * 1000);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const bool exists = QFileInfo::exists(dir);
        if (exists) {
            EXPECT_TRUE(store::TableFiles(dir).allPresent()) << "after " << delayMs << " ms";
        }
        if (exists) QDir(dir).removeRecursively();
        const fixtures::AdminRun retry = runAdmin({"init", dir});
        ASSERT_EQ(retry.status, 0) << retry.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(store::initStagingPath(dir)));
        Database opened(dir);
        EXPECT_NO_THROW(opened.open());
    }
}
