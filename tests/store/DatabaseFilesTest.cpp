// SPDX-License-Identifier: GPL-3.0-or-later
// The table files on disk: encryption, the raw key, refusal of foreign files, and
// all-or-nothing commits across attached files.
#include "fixtures/TestDatabase.h"
#include "store/Connection.h"
#include "store/Crypto.h"
#include "store/CsvTable.h"
#include "store/Database.h"
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/Table.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using fixtures::TestDatabase;
using store::Database;
using store::EngineError;

namespace {

// Reads the whole file into memory. The same bytes are scanned for plain text in FilesAreEncrypted
// and hashed by digest.
QByteArray readFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Truncate makes the file hold exactly the given bytes, so an empty array gives a zero-length
// file. ASSERT_TRUE inside this void helper only returns from the helper, and the calling test
// goes on.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Writes a table file with the given key text (empty: a plain SQLite file).
void writeForeignTable(const QString& path, const char* keyPragma, const char* createSql) {
    // The old file is removed so that sqlite3_open creates a new one, rather than opening the
    // fixture's encrypted file with the wrong key or none.
    QFile::remove(path);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    // An empty keyPragma skips the key statement, which leaves an ordinary unencrypted SQLite
    // file.
    if (*keyPragma) {
        ASSERT_EQ(sqlite3_exec(raw, keyPragma, nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ASSERT_EQ(sqlite3_exec(raw, createSql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
}

// A SHA-256 of the contents, taken before and after an open attempt, proves that a refused file
// was not rewritten.
QByteArray digest(const QString& path) {
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256);
}

} // namespace

TEST(DatabaseFiles, KeyIsTheDocumentedDerivation) {
    // PBKDF2-HMAC-SHA1("tolv_marquenas", "Korvane", 64000, 32), as outside tools compute it.
    EXPECT_EQ(store::tableKeyHex(), store::deriveKeyHex("tolv_marquenas", "Korvane", 64000));
    // RFC 6070 vector: the derivation itself is standard PBKDF2-HMAC-SHA1.
    EXPECT_EQ(store::deriveKeyHex("password", "salt", 2).left(40),
              QByteArray("ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"));
}

TEST(DatabaseFiles, FilesAreEncrypted) {
    TestDatabase db;
    db.load("TRetenidos",
            "Retenido_id,Razon_social,Tipo_doc,Cuit_doc\n1,ZAPATERIA QUIMERA,C,20123456786\n");
    db.load("TMeses", "Nro_mes,Mes\n12,Diciembre\n");
    // TOperaciones.DB is checked though nothing was loaded into it, so even a file holding only
    // its schema must not show the CREATE TABLE text.
    for (const char* file : {"TRetenidos.DB", "TMeses.DB", "TOperaciones.DB"}) {
        const QByteArray bytes = readFile(db.path(file));
        ASSERT_GT(bytes.size(), 0) << file;
        // A plain SQLite database begins with this header text, so finding it means the file was
        // written unencrypted.
        EXPECT_FALSE(bytes.startsWith("SQLite format 3")) << file;
        EXPECT_FALSE(bytes.contains("ZAPATERIA QUIMERA")) << file;
        EXPECT_FALSE(bytes.contains("Diciembre")) << file;
        EXPECT_FALSE(bytes.contains("CREATE TABLE")) << file;
    }
}

TEST(DatabaseFiles, NamesMatchWithoutRegardToLetterCase) {
    TestDatabase db;
    db.load("TMeses", "Nro_mes,Mes\n1,Enero\n");
    // The two files are renamed to different spellings, all upper and all lower case. The query
    // names the table with its extension in a third spelling, and the column as MES, so every name
    // must match regardless of case.
    ASSERT_TRUE(QFile::rename(db.path("TOperaciones.DB"), db.path("TOPERACIONES.DB")));
    ASSERT_TRUE(QFile::rename(db.path("TMeses.DB"), db.path("tmeses.db")));
    auto conn = db.open();
    store::Query q(*conn, "select mes from TMESES.DB where nro_mes = :n");
    q.setParam("n", 1);
    q.open();
    EXPECT_EQ(q.value("MES").asText(), "Enero");
}

TEST(DatabaseFiles, ForeignFilesAreRefusedByNameAndLeftUntouched) {
    struct Case {
        const char* what;
        std::function<void(const TestDatabase&)> spoil;
    };
    const std::vector<Case> cases = {
        {"not a database",
         [](const TestDatabase& db) { writeFile(db.path("TMeses.DB"), QByteArray(4096, 'x')); }},
        {"another key",
         [](const TestDatabase& db) {
             writeForeignTable(db.path("TMeses.DB"), "PRAGMA key = 'otra clave'",
                               "CREATE TABLE TMeses (Nro_mes SMALLINT, Mes TEXT)");
         }},
        {"missing column",
         [](const TestDatabase& db) {
             // The file is recreated through store::Connection with only Nro_mes. The refusal in
             // this case is then expected to come from the missing Mes column, not from an
             // unreadable file.
             QFile::remove(db.path("TMeses.DB"));
             store::Connection other(db.path("TMeses.DB"), store::Connection::Mode::Create);
             other.exec("CREATE TABLE TMeses (Nro_mes SMALLINT)");
         }},
        {"plain SQLite file",
         [](const TestDatabase& db) {
             writeForeignTable(db.path("TMeses.DB"), "",
                               "CREATE TABLE TMeses (Nro_mes SMALLINT, Mes TEXT)");
         }},
        {"empty file", [](const TestDatabase& db) { writeFile(db.path("TMeses.DB"), {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new TestDatabase, so one spoiled file cannot affect the next case.
        TestDatabase db;
        c.spoil(db);
        // The digest is taken after spoiling and before the open, so any write made during the
        // refused open would change it.
        const QByteArray before = digest(db.path("TMeses.DB"));
        Database conn(db.dir());
        try {
            conn.open();
            ADD_FAILURE() << "opened a foreign file";
        } catch (const EngineError& e) {
            EXPECT_TRUE(e.message().contains("TMeses.DB")) << e.message().toStdString();
        }
        // A refused open must not leave the Database marked as open.
        EXPECT_FALSE(conn.isOpen());
        EXPECT_EQ(digest(db.path("TMeses.DB")), before);
        // The static verifyFile must refuse the same file on its own, apart from a full Database
        // open.
        EXPECT_THROW(Database::verifyFile(db.path("TMeses.DB"), store::tableDef("TMeses"), true),
                     EngineError);
    }
}

TEST(DatabaseFiles, VerifyAcceptsAGoodFile) {
    TestDatabase db;
    db.load("TMeses", "Nro_mes,Mes\n1,Enero\n");
    EXPECT_NO_THROW(Database::verifyFile(db.path("TMeses.DB"), store::tableDef("TMeses"), true));
}

TEST(DatabaseFiles, StatementsJoinOnlyWithinOneGroup) {
    TestDatabase db;
    auto conn = db.open();
    // The EngineError is expected from the Query constructor itself, before open() is ever called.
    EXPECT_THROW(store::Query(*conn, "select * from TOperaciones o, TParametros p"), EngineError);
}

// A child process commits, over and over, one transaction that writes two attached files;
// the parent kills it at random moments. Whatever the moment, the two files agree.
TEST(DatabaseFiles, KilledTransactionLeavesBothFilesOldOrBothNew) {
    TestDatabase db;
    // Both values start at "0", and each committed transaction adds 1 to both. For example, after
    // 57 commits both read "57", so any moment between two commits shows equal text.
    db.load("TAgentes", "Agente_id,Razon_social\n1,0\n");
    db.load("TMeses", "Nro_mes,Mes\n1,0\n");
    // A fixed seed makes the sequence of kill delays the same on every run.
    std::srand(4242);
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                // The child opens its own Database after fork, so it shares no connection with the
                // parent.
                Database conn(db.dir());
                conn.open();
                store::Connection& agent = conn.connection(store::Group::Agent);
                // The loop has no exit; the child should only ever stop from the parent's SIGKILL.
                for (int i = 0;; ++i) {
                    store::Transaction tx(agent);
                    agent.exec("UPDATE \"TAgentes\".\"TAgentes\" SET Razon_social = "
                               "CAST(Razon_social + 1 AS TEXT)");
                    agent.exec("UPDATE \"TMeses\".\"TMeses\" SET Mes = CAST(Mes + 1 AS TEXT)");
                    tx.commit();
                }
            } catch (...) {
            }
            // This is reached only if an exception ends the writer. It then exits normally, so
            // WIFSIGNALED is false and the check below fails. _exit skips the test framework's
            // exit handlers in the child.
            _exit(3);
        }
        // The wait is 20 to 80 ms: 20000 + rand() % 60000 microseconds. For example, rand() %
        // 60000 = 45000 gives 65 ms, landing the kill at some point inside the commit loop.
        usleep(20000 + static_cast<useconds_t>(std::rand() % 60000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
        // The files are reopened after the kill, so the interrupted transaction is resolved before
        // reading. The two values must then match.
        auto conn = db.open();
        store::Query a(*conn, "select Razon_social from TAgentes");
        store::Query m(*conn, "select Mes from TMeses");
        a.open();
        m.open();
        EXPECT_EQ(a.value(0).asText(), m.value(0).asText()) << "round " << round;
    }
}
