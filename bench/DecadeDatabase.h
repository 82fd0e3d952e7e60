#pragma once

// A decade of a busy office, built once per process: 250,000 committed operations with three
// parties each, over 40,000 accepted parties.
#include "store/Catalog.h"
#include "store/Crypto.h"
#include "store/CsvTable.h"
#include "store/Database.h"
#include "store/DatabaseInit.h"
#include "store/Query.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace bench {

inline constexpr int kDecade = 250000;
inline constexpr int kDecadeParties = 40000;

// Runs an INSERT ... SELECT over a recursive counter bound to :count.
inline void fill(store::Database& db, const QString& sql, int count) {
    store::Query q(db, sql);
    q.setParam("count", count);
    q.execSql();
}

inline void buildDecade(const QString& dir) {
    store::initDatabase(dir);
    store::Database db(dir, store::Database::Checks::Off);
    db.open();
    store::importCsv(db, store::tableDef("TAgentes"), "Agente_id,Razon_social\n1,REGISTRO\n");
    fill(db,
         QStringLiteral(
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :count) "
             "INSERT INTO TRetenidos (Retenido_id, Razon_social, Tipo_doc, Cuit_doc, Importado) "
             "SELECT i, 'PARTE ' || i, 'C', substr('0000000000' || i, -11, 11), 'S' FROM n"),
         kDecadeParties);
    fill(db,
         QStringLiteral(
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :count) "
             "INSERT INTO TOperaciones (Operacion_id, Agente_id, Numero_comprobante, Acepto, "
             "Anulado, Anio, Anticipo, Base_imponible, Impuesto_sellos, Total_impuesto_retenido) "
             "SELECT i, 1, i, 'S', 'N', "
             "2016 + i % 10, 1 + i % 12, 1000 + i, 15 + i % 100, 15 + i % 100 FROM n"),
         kDecade);
    fill(db,
         QStringLiteral(
             "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < "
             ":count) INSERT INTO TIntervinientes (Operacion_id, Retenido_id, Acepto) "
             "SELECT i / 3 + 1, i % 40000 + 1, 'S' FROM n"),
         kDecade * 3);
}

// The directory of the decade database, built on first use.
inline const QString& decadeDatabase() {
    static QTemporaryDir tmp;
    static const QString dir = [] {
        const QString d = QDir(tmp.path()).filePath(QStringLiteral("Base"));
        buildDecade(d);
        return d;
    }();
    return dir;
}

// Replaces the table files of `to` by those of `from`.
inline void copyTableFiles(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const store::TableDef& t : store::catalog()) {
        const QString target = QDir(to).filePath(t.fileName());
        QFile::remove(target);
        QFile::copy(QDir(from).filePath(t.fileName()), target);
    }
}

// The bare open: each of the eighteen files opened with the raw key and its schema read,
// nothing else. False when a file did not open.
inline bool bareOpen(const QString& dir) {
    const QByteArray key = "PRAGMA key = \"x'" + store::tableKeyHex() + "'\"";
    bool opened = true;
    for (const store::TableDef& t : store::catalog()) {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(QDir(dir).filePath(t.fileName()).toUtf8().constData(), &raw,
                        SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(raw, key.constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(raw, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
        if (sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            opened = false;
        sqlite3_close(raw);
    }
    return opened;
}

} // namespace bench
