// SPDX-License-Identifier: GPL-3.0-or-later
// Every look-up of the referential checks and of the named statements goes through an index:
// the engine's own query plan never reads a whole table to find a few rows.
#include "fixtures/TestDatabase.h"
#include "store/Connection.h"
#include "store/Query.h"
#include "store/Statements.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// The steps of the plan that read a table of ours from end to end ("SCAN TABLE x", "SCAN x",
// also through a covering index); a scan of a subquery's result or a constant row is not one.
QStringList fullScans(store::Database& db, const store::PreparedSql& sql) {
    store::Statement plan(db.connection(sql.group),
                          QStringLiteral("EXPLAIN QUERY PLAN ") + sql.sql);
    static const QRegularExpression scan(
        QStringLiteral("^SCAN (TABLE )?(?!SUBQUERY|CONSTANT ROW|\\()"));
    QStringList out;
    while (plan.step()) {
        const QString detail = plan.column(3).asText();
        if (scan.match(detail).hasMatch()) out << detail;
    }
    return out;
}

} // namespace

TEST(QueryPlans, TheReferentialChecksFindTheRowsThatReferByAnIndex) {
    fixtures::TestDatabase files;
    auto db = files.open();
    int checks = 0;
    for (const store::TableDef& master : store::catalog()) {
        for (const store::ReferenceDef& ref : master.referencedBy) {
            // The look-up each check makes for every row deleted from the master.
            const store::TableDef& detail = store::tableDef(ref.detailTable);
            const store::PreparedSql sql{
                QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                    .arg(db->qualifiedName(detail), store::quoteIdentifier(ref.detailColumn)),
                {},
                detail.group};
            SCOPED_TRACE((master.name + " -> " + detail.name).toStdString());
            EXPECT_EQ(fullScans(*db, sql), QStringList());
            ++checks;
        }
    }
    EXPECT_EQ(checks, 6);
}

TEST(QueryPlans, EveryNamedStatementLooksRowsUpByAnIndex) {
    fixtures::TestDatabase files;
    auto db = files.open();
    store::Statements statements(*db);
    for (store::Query* q : statements.all()) {
        // Emptying a scratch table whole looks nothing up.
        if (q->sql().startsWith("DELETE", Qt::CaseInsensitive) &&
            !q->sql().contains("WHERE", Qt::CaseInsensitive))
            continue;
        SCOPED_TRACE(q->sql().toStdString());
        const QStringList scans = fullScans(*db, store::prepareSql(*db, q->sql()));
        EXPECT_EQ(scans, QStringList());
    }
}
