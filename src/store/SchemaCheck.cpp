// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SchemaCheck.h"

#include "store/Connection.h"
#include "store/EngineError.h"

#include <sqlite3.h>

#include <map>
#include <mutex>
#include <tuple>

namespace store {

namespace {

// key() pairs the type with the name in small letters, so two objects whose names differ only in
// letter case share one key.
struct SchemaRow {
    QString type, name, table, sql;
    auto key() const { return std::make_tuple(type, name.toLower()); }
};
using SchemaRows = std::map<std::tuple<QString, QString>, SchemaRow>;

SchemaRows readRows(Connection& conn, const QString& schema) {
    SchemaRows rows;
    Statement st(conn, QStringLiteral("SELECT type, name, tbl_name, sql FROM %1.sqlite_master")
                           .arg(quoteIdentifier(schema)));
    while (st.step()) {
        SchemaRow r{st.column(0).asText(), st.column(1).asText(), st.column(2).asText(),
                    normalizedSql(st.column(3).asText())};
        const auto key = r.key();
        // Two such objects in one file refuse it, so that neither can hide the other in the map.
        if (!rows.emplace(key, std::move(r)).second)
            throw EngineError(QStringLiteral("el objeto %1 figura dos veces en su estructura.")
                                  .arg(std::get<1>(key)));
    }
    return rows;
}

// What the catalogue's statements create in an empty database, read back the same way.
SchemaRows expectedRows(const TableDef& def, int version) {
    // The cache is kept per table name and version for every thread. The lock is held while a
    // missing entry is built, so each pair is built once.
    static std::mutex mutex;
    static std::map<std::pair<QString, int>, SchemaRows> cache;
    const std::lock_guard lock(mutex);
    const auto key = std::make_pair(def.name, version);
    if (const auto it = cache.find(key); it != cache.end()) return it->second;
    sqlite3* raw = nullptr;
    // A fresh in-memory database stands for the empty file; the unique_ptr closes it on every way
    // out, the throw below included.
    sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    // The definition's statements run in order, and the first one the engine refuses names the
    // table and gives the engine's message.
    for (const QString& sql : def.schemaSql(version))
        if (sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw EngineError(QStringLiteral("La definición de la tabla %1 no es válida: %2")
                                  .arg(def.name, QString::fromUtf8(sqlite3_errmsg(raw))));
    SchemaRows rows;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "SELECT type, name, tbl_name, sql FROM main.sqlite_master", -1, &st,
                       nullptr);
    const auto text = [st](int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
    };
    // These rows are read with the same four columns and the same normalizedSql as readRows, so
    // the two sides differ only where the objects do.
    while (sqlite3_step(st) == SQLITE_ROW) {
        SchemaRow r{text(0), text(1), text(2), normalizedSql(text(3))};
        rows.emplace(r.key(), std::move(r));
    }
    sqlite3_finalize(st);
    return cache.emplace(key, std::move(rows)).first->second;
}

// Gives the object's kind in Spanish, or "el objeto" for a type not listed, followed by its name.
QString describe(const SchemaRow& r) {
    static const std::map<QString, QString> kinds{
        {QStringLiteral("table"), QStringLiteral("la tabla")},
        {QStringLiteral("index"), QStringLiteral("el índice")},
        {QStringLiteral("trigger"), QStringLiteral("el disparador")},
        {QStringLiteral("view"), QStringLiteral("la vista")}};
    const auto it = kinds.find(r.type);
    return QStringLiteral("%1 %2").arg(it == kinds.end() ? QStringLiteral("el objeto") : it->second,
                                       r.name);
}

} // namespace

// "create  table t(\n a text)" gives "CREATE TABLE T( A TEXT)": runs of blanks become one space
// and blanks at either end vanish. A blank is never added or removed, though, so "t(" and "t ("
// still differ.
QString normalizedSql(const QString& sql) {
    QString out;
    out.reserve(sql.size());
    QChar quote;
    bool blank = false;
    for (const QChar c : sql) {
        // Inside quotes each character is kept as written, letter case and blanks included, up to
        // the closing character; a doubled quote closes and reopens the run, with the same result.
        if (!quote.isNull()) {
            out += c;
            if (c == quote) quote = QChar();
            continue;
        }
        if (c.isSpace()) {
            blank = true;
            continue;
        }
        if (blank && !out.isEmpty()) out += QLatin1Char(' ');
        blank = false;
        // '[' opens a run that is closed by ']'.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            quote = c;
        else if (c == QLatin1Char('['))
            quote = QLatin1Char(']');
        out += quote.isNull() ? c.toUpper() : c;
    }
    return out;
}

int fileVersion(Connection& conn, const QString& schema) {
    Statement st(conn, QStringLiteral("PRAGMA %1.user_version").arg(quoteIdentifier(schema)));
    return st.step() ? static_cast<int>(st.columnInt(0)) : 0;
}

void createTableSchema(Connection& conn, const TableDef& def) {
    for (const QString& sql : def.schemaSql(def.newestVersion()))
        conn.exec(sql);
    conn.exec(QStringLiteral("PRAGMA main.user_version = %1").arg(def.newestVersion()));
}

int checkExactSchema(Connection& conn, const QString& schema, const TableDef& def) {
    // A version above the newest the catalogue knows, or below 0, refuses the file before its
    // objects are read; 0 is compared like any other version.
    const int version = fileVersion(conn, schema);
    if (version > def.newestVersion())
        throw EngineError(QStringLiteral("fue creado por una versión más nueva del programa "
                                         "(versión %1 de sus tablas; este programa conoce hasta "
                                         "la %2). Actualice el programa para usarlo.")
                              .arg(version)
                              .arg(def.newestVersion()));
    if (version < 0)
        throw EngineError(
            QStringLiteral("declara una versión de sus tablas que no existe (%1).").arg(version));
    const SchemaRows found = readRows(conn, schema);
    const SchemaRows expected = expectedRows(def, version);
    // Each object in the file must be expected, name the same table in any letter case and have
    // the same normalised SQL; the first object that fails is named.
    for (const auto& [key, row] : found) {
        const auto it = expected.find(key);
        if (it == expected.end())
            throw EngineError(
                QStringLiteral("contiene %1, ajeno a la tabla %2.").arg(describe(row), def.name));
        if (it->second.table.compare(row.table, Qt::CaseInsensitive) != 0 ||
            it->second.sql != row.sql)
            throw EngineError(QStringLiteral("la definición de %1 no es la de la tabla %2.")
                                  .arg(describe(row), def.name));
    }
    // A missing table is named rather than the first of its indexes.
    for (const bool tables : {true, false})
        for (const auto& [key, row] : expected)
            if ((row.type == QLatin1String("table")) == tables && !found.contains(key))
                throw EngineError(
                    QStringLiteral("le falta %1 de la tabla %2.").arg(describe(row), def.name));
    return version;
}

} // namespace store
