// SPDX-License-Identifier: GPL-3.0-or-later
// The year at a glance opened over the decade database: the list of years and the summary of
// its last year (declared months, a pending one, the acts and the previous year), beside the
// same statements run bare on the same connection, every row stepped.
#include "declarations/YearSummary.h"
#include "declarations/YearSummarySql.h"
#include "store/Connection.h"
#include "store/Database.h"
#include "store/Query.h"

#include "DecadeDatabase.h"
#include "Runs.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

// Its last months are still pending.
constexpr int kYear = 2025;

// Built and opened on first call and shared by both benchmarks, so the open happens before either
// timed loop.
store::Database& database() {
    static const std::unique_ptr<store::Database> db = [] {
        auto d = std::make_unique<store::Database>(bench::decadeDatabase());
        d->open();
        return d;
    }();
    return *db;
}

// Times the public path: the list of years, then the summary of whatever year comes first in that
// list, with withheld keeping the last pass's total.
void BM_YearSummary(benchmark::State& state) {
    store::Database& db = database();
    double withheld = 0;
    for (auto _ : state) {
        const std::vector<int> years = declarations::yearsWithOperations(db, store::Value(1));
        const declarations::YearSummary s =
            declarations::summarizeYear(db, store::Value(1), years.front(), {});
        benchmark::DoNotOptimize(s.months.data());
        withheld = s.total.retenido;
    }
    state.counters["withheld"] = withheld;
}

void BM_BareYearSummary(benchmark::State& state) {
    store::Database& db = database();
    // Pairs each statement with the year bound to its anio, desde and hasta parameters.
    struct Statement {
        store::PreparedSql sql;
        int year;
    };
    namespace sql = declarations::sql;
    // The order matters: entry 2, the declared rows of kYear, is the one whose second column
    // supplies the act codes below; the last two read the previous year.
    const std::vector<Statement> statements = {
        {store::prepareSql(db, sql::years()), 0},
        {store::prepareSql(db, sql::declarations()), kYear},
        {store::prepareSql(db, sql::declared()), kYear},
        {store::prepareSql(db, sql::pendingMonths()), kYear},
        {store::prepareSql(db, sql::pendingActs()), kYear},
        {store::prepareSql(db, sql::declarations()), kYear - 1},
        {store::prepareSql(db, sql::pendingMonths()), kYear - 1},
    };
    const store::PreparedSql description = store::prepareSql(db, sql::actDescription());
    // Every statement is prepared raw on the Agent group's connection, once per pass, from the
    // text prepareSql produced.
    sqlite3* raw = db.connection(store::Group::Agent).handle();
    const auto prepare = [&](const QString& text) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(raw, text.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(raw));
        return st;
    };
    for (auto _ : state) {
        // The acts named in the breakdown: as many descriptions as the summary reads.
        QStringList codes;
        for (const Statement& s : statements) {
            sqlite3_stmt* st = prepare(s.sql.sql);
            // A failed prepare has already marked the run as skipped; returning ends the whole
            // benchmark.
            if (!st) return;
            // Parameters are matched by name at their position; a name other than these four stays
            // unbound, which SQLite reads as NULL. desde and hasta make a half-open year, so 2025
            // binds 2025-01-01 and 2026-01-01.
            for (int i = 0; i < s.sql.params.size(); ++i) {
                const QString& name = s.sql.params[i];
                if (name == QLatin1String("agente"))
                    sqlite3_bind_int64(st, i + 1, 1);
                else if (name == QLatin1String("anio"))
                    sqlite3_bind_int64(st, i + 1, s.year);
                else if (name == QLatin1String("desde"))
                    sqlite3_bind_text(st, i + 1, QByteArray::number(s.year) + "-01-01", -1,
                                      SQLITE_TRANSIENT);
                else if (name == QLatin1String("hasta"))
                    sqlite3_bind_text(st, i + 1, QByteArray::number(s.year + 1) + "-01-01", -1,
                                      SQLITE_TRANSIENT);
            }
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    benchmark::DoNotOptimize(sqlite3_column_double(st, c));
                // The statement is recognized by address; its column 1 yields distinct codes, in
                // step order, until kTopActs are held, duplicates skipped.
                if (&s == &statements[2] && codes.size() < declarations::kTopActs) {
                    const QString code = QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
                    if (!codes.contains(code)) codes << code;
                }
            }
            sqlite3_finalize(st);
        }
        // One lookup per collected code, each preparing, binding the code to parameter 1 and
        // finalizing its own statement.
        for (const QString& code : codes) {
            sqlite3_stmt* st = prepare(description.sql);
            if (!st) return;
            sqlite3_bind_text(st, 1, code.toUtf8(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW)
                benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
        }
    }
}

BENCHMARK(BM_YearSummary)->Apply(bench::runs);
BENCHMARK(BM_BareYearSummary)->Apply(bench::runs);

} // namespace
