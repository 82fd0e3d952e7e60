// Repairs that rebuild every table they can read and leave the others as they were, and
// reference updates that replace a kind's tables or change nothing, with every replaced file
// saved first and never a half-copied table.
#include "fixtures/TestDatabase.h"
#include "maintenance/Repair.h"
#include "maintenance/Update.h"
#include "store/Connection.h"
#include "store/Crypto.h"
#include "store/CsvTable.h"
#include "store/Database.h"
#include "store/FileSwap.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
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

QByteArray hashOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

std::map<QString, QByteArray> contents(const QString& dir) {
    std::map<QString, QByteArray> out;
    for (const QString& f : QDir(dir).entryList(QDir::Files))
        out[f] = hashOf(QDir(dir).filePath(f));
    return out;
}

QByteArray rowsOf(const QString& dir, const QString& table) {
    store::Database db(dir);
    db.open();
    return store::exportCsv(db, store::tableDef(table));
}

QByteArray months(int n) {
    QByteArray csv = "Nro_mes,Mes\n";
    for (int i = 1; i <= n; ++i)
        csv += QByteArray::number(i) + ",MES NUMERO " + QByteArray::number(i) + "\n";
    return csv;
}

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
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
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
    QFile::remove(path);
    sqlite3* raw = nullptr;
    sqlite3_open(path.toUtf8().constData(), &raw);
    sqlite3_exec(raw, key, nullptr, nullptr, nullptr);
    sqlite3_exec(raw, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
    EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(raw);
}

// Overwrites bytes of one page, as a failing disk does (pages of 1024 bytes).
void damagePage(const QString& path, int page) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_GT(f.size() / 1024, page);
    f.seek(1024 * page + 100);
    f.write(QByteArray(300, '\x33'));
}

int repairAll(const QString& dir, std::map<QString, maintenance::TableRepair>& out) {
    int repaired = 0;
    for (const QString& t : maintenance::repairOrder()) {
        out[t] = maintenance::repairTable(dir, t);
        repaired += out[t].repaired ? 1 : 0;
    }
    return repaired;
}

} // namespace

TEST(Repair, SoundTablesAreRebuiltWithTheirSchemaKeyAndRowsAndCopiedToBack) {
    TestDatabase db;
    db.load("TMeses", months(12));
    db.load("TImpuesto_x_tabla", weights(40));
    const QByteArray meses = rowsOf(db.dir(), "TMeses");
    const QByteArray pesos = rowsOf(db.dir(), "TImpuesto_x_tabla");
    const QByteArray before = hashOf(db.path("TMeses.DB"));
    std::map<QString, maintenance::TableRepair> result;
    EXPECT_EQ(repairAll(db.dir(), result), 17);
    EXPECT_EQ(maintenance::repairOrder().size(), 17);
    EXPECT_EQ(result["TMESES"].rowsSaved, 12);
    EXPECT_EQ(result["TMESES"].rowsLost, 0);
    EXPECT_TRUE(result["TMESES"].problems.isEmpty());
    const QDir back(QDir(db.dir()).filePath("Back"));
    EXPECT_EQ(back.entryList(QDir::Files).size(), 17);
    EXPECT_EQ(hashOf(back.filePath("TMESES.db")), before);
    EXPECT_EQ(rowsOf(db.dir(), "TMeses"), meses);
    EXPECT_EQ(rowsOf(db.dir(), "TImpuesto_x_tabla"), pesos);
    for (const store::TableDef& t : store::catalog()) {
        const QString path = store::TableFiles(db.dir()).pathOf(t);
        EXPECT_NO_THROW(store::Database::verifyFile(path, t, true)) << t.name.toStdString();
        EXPECT_TRUE(opensWithKey(path, 3)) << t.name.toStdString();
        EXPECT_FALSE(opensWithKey(path, 4)) << t.name.toStdString();
    }
    EXPECT_TRUE(QDir(db.dir()).entryList(QDir::Hidden | QDir::Files).filter(".tramvel").isEmpty());
}

TEST(Repair, DamagedTablesAreRebuiltFromTheRowsThatCanBeReadAndOthersLeftAsTheyWere) {
    TestDatabase db;
    const int rows = 3000;
    db.load("TMeses", months(rows));
    db.load("TImpuesto_x_tabla", weights(40));
    QFile::remove(db.path("TAgentes.DB"));
    writeOtherKeyFile(db.path("TRetenidos.DB"), "PRAGMA key = 'otra clave'",
                      "CREATE TABLE \"TRetenidos\" (x)");
    // A file that opens with the key but whose table is not there.
    writeOtherKeyFile(db.path("TParametros.DB"),
                      ("PRAGMA key = \"x'" + store::tableKeyHex() + "'\"").constData(),
                      "CREATE TABLE otra (x)");
    // A page of the table's rows (not of its index) overwritten.
    damagePage(db.path("TMeses.DB"), 100);
    const QByteArray otherKey = hashOf(db.path("TRetenidos.DB"));
    const QByteArray noTable = hashOf(db.path("TParametros.DB"));

    std::map<QString, maintenance::TableRepair> result;
    EXPECT_EQ(repairAll(db.dir(), result), 14);

    EXPECT_FALSE(result["TAGENTES"].repaired);
    EXPECT_TRUE(result["TAGENTES"].failure.contains("falta el archivo TAgentes.DB"));
    EXPECT_FALSE(result["TRETENIDOS"].repaired);
    EXPECT_FALSE(result["TRETENIDOS"].checked);
    EXPECT_TRUE(result["TRETENIDOS"].failure.contains("clave"))
        << result["TRETENIDOS"].failure.toStdString();
    EXPECT_EQ(hashOf(db.path("TRetenidos.DB")), otherKey);
    EXPECT_FALSE(result["TPARAMETROS"].repaired);
    EXPECT_TRUE(result["TPARAMETROS"].structureUnreadable);
    EXPECT_EQ(hashOf(db.path("TParametros.DB")), noTable);
    EXPECT_TRUE(result["TIMPUESTO_X_TABLA"].repaired);

    const maintenance::TableRepair& meses = result["TMESES"];
    ASSERT_TRUE(meses.repaired) << meses.failure.toStdString();
    EXPECT_FALSE(meses.problems.isEmpty());
    EXPECT_GT(meses.rowsSaved, rows / 2);
    EXPECT_GT(meses.rowsLost, 0);
    EXPECT_EQ(meses.rowsSaved + meses.rowsLost, rows);
    EXPECT_TRUE(meses.summary().contains("perdidos"));
    const QString path = db.path("TMeses.DB");
    EXPECT_NO_THROW(store::Database::verifyFile(path, store::tableDef("TMeses"), true));
    EXPECT_TRUE(opensWithKey(path, 3));
    // Every row saved is one of the table's own, unchanged, and the table takes new rows.
    store::Connection conn(path, store::Connection::Mode::ReadWrite);
    {
        store::Statement read(conn, "SELECT Nro_mes, Mes FROM \"TMeses\" ORDER BY Nro_mes");
        std::int64_t count = 0;
        while (read.step()) {
            EXPECT_EQ(read.column(1).asText(),
                      QStringLiteral("MES NUMERO %1").arg(read.columnInt(0)));
            ++count;
        }
        EXPECT_EQ(count, meses.rowsSaved);
    }
    conn.exec("INSERT INTO \"TMeses\" (Nro_mes, Mes) VALUES (9999, 'NUEVO')");
}
