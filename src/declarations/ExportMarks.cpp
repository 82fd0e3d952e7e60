// SPDX-License-Identifier: GPL-3.0-or-later
#include "declarations/ExportMarks.h"

#include "store/Connection.h"
#include "store/Database.h"
#include "store/EngineError.h"

namespace declarations {

namespace {

// The marks live beside the declarations, in their file.
QString marksTable() {
    // Qualifies the first companion table of TDecl_juradas with its schema and quotes both names.
    // The definition must list at least one companion.
    const store::TableDef& decl = store::tableDef(QStringLiteral("TDecl_juradas"));
    return store::quoteIdentifier(store::Database::schemaOf(decl)) + QLatin1Char('.') +
           store::quoteIdentifier(decl.companions.front().name);
}

// Rejects 0, 13 or any other value outside 1 to 12 before any statement runs.
void requireMonth(int month) {
    if (month < 1 || month > 12)
        throw store::EngineError(
            QStringLiteral("El mes de la declaración debe estar entre 1 y 12, no %1.").arg(month));
}

} // namespace

// Rows whose Anticipo falls outside 1 to 12 are left out by the query itself. For a repeated
// month, emplace keeps the first row read.
std::map<int, QDate> exportedMonths(store::Database& db, int agentId, int year) {
    store::Statement st(db.connection(store::Group::Agent),
                        QStringLiteral("SELECT Anticipo, Fecha_exportacion FROM %1 WHERE "
                                       "Agente_id = ? AND Anio = ? AND Anticipo BETWEEN 1 AND 12")
                            .arg(marksTable()));
    st.bind(1, store::Value(agentId));
    st.bind(2, store::Value(year));
    std::map<int, QDate> months;
    while (st.step())
        months.emplace(static_cast<int>(st.columnInt(0)), st.column(1).asDate());
    return months;
}

// Both checks run before the database is touched. The write commits in its own transaction, and
// INSERT OR REPLACE lets a later run overwrite the day.
void recordExport(store::Database& db, int agentId, int year, int month, const QDate& day) {
    requireMonth(month);
    if (!day.isValid())
        throw store::EngineError(QStringLiteral("La fecha de exportación no es válida."));
    store::Connection& conn = db.connection(store::Group::Agent);
    store::Transaction tx(conn);
    store::Statement st(conn,
                        QStringLiteral("INSERT OR REPLACE INTO %1 (Agente_id, Anio, Anticipo, "
                                       "Fecha_exportacion) VALUES (?, ?, ?, ?)")
                            .arg(marksTable()));
    st.bindAll({store::Value(agentId), store::Value(year), store::Value(month), store::Value(day)});
    st.exec();
    tx.commit();
}

// Opens no transaction of its own and checks no month. A call that matches no row deletes nothing
// and does not fail.
void forgetExport(store::Database& db, std::int64_t agentId, int year, int month) {
    store::Statement st(
        db.connection(store::Group::Agent),
        QStringLiteral("DELETE FROM %1 WHERE Agente_id = ? AND Anio = ? AND Anticipo = ?")
            .arg(marksTable()));
    st.bindAll({store::Value(agentId), store::Value(year), store::Value(month)});
    st.exec();
}

} // namespace declarations
