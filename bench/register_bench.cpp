// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the operations register over the decade database and scrolling to its end, beside
// the bare query of the same rows: the row ids of the pending operations in force, in the
// register's order, read by the engine alone.
#include "operation_register/OperationRegister.h"
#include "store/Catalog.h"
#include "store/Crypto.h"
#include "store/EngineConfig.h"
#include "store/TDModulo.h"

#include "DecadeDatabase.h"
#include "RegisterScroll.h"
#include "Runs.h"
#include "SilentDialogs.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include <sqlite3.h>

namespace {

// Built on first call and shared by all three benchmarks here, so each reads the same copy's dir;
// later calls return the same object.
bench::DecadeCopy& decade() {
    static bench::DecadeCopy d;
    return d;
}

// Only the opening and scrolling are timed: the configuration and the data module are built once
// before the loop, and shown keeps the count of the last pass, zero failing the run.
void BM_RegisterScrollToEnd(benchmark::State& state) {
    QTemporaryDir tmp;
    store::EngineConfig config(QDir(tmp.path()).filePath(QStringLiteral("engine.ini")));
    config.addAlias(QStringLiteral("Korvane"), decade().dir, QStringLiteral("PARADOX"));
    bench::SilentDialogs dialogs;
    store::TDModulo dm(dialogs, tmp.path(), config);
    int shown = 0;
    for (auto _ : state)
        shown = bench::openRegisterAndScrollToEnd(dm);
    if (shown == 0) state.SkipWithError("the register shows no pending operation");
    state.counters["rows"] = shown;
}

void BM_BarePendingRowids(benchmark::State& state) {
    // The TOperaciones file inside the decade directory, opened straight through SQLite with no
    // data module in between.
    const QByteArray path =
        QDir(decade().dir).filePath(store::tableDef("TOperaciones").fileName()).toUtf8();
    // The x'…' form gives SQLCipher the key as raw hex bytes, so no passphrase derivation runs on
    // open.
    const QByteArray key = "PRAGMA key = \"x'" + store::tableKeyHex() + "'\"";
    // The unary plus on Agente_id keeps SQLite from picking an index for that term; the ORDER BY
    // is the register's order, with rowid breaking ties between equal receipt numbers.
    const QByteArray sql = QByteArray("SELECT rowid FROM TOperaciones WHERE +Agente_id = 1 AND ") +
                           operation_register::kFiltroVigentes +
                           " ORDER BY Agente_id, Numero_comprobante, rowid";
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(raw, key.constData(), nullptr, nullptr, nullptr);
    // Issued after the key and before any statement, since SQLCipher reads the file's settings at
    // the first access.
    sqlite3_exec(raw, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        // Preparing inside the loop puts the statement's preparation in each timed pass; on
        // failure the error is recorded and the loop stops.
        if (sqlite3_prepare_v2(raw, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(raw));
            break;
        }
        // Reset each pass so the counter reports one pass's rows, not the sum of all.
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int64(st, 0)), ++rows;
        sqlite3_finalize(st);
    }
    sqlite3_close(raw);
    state.counters["rows"] = rows;
}

// What the register reads, as bare statements on one connection: its key list, the count and
// the totals it shows beside the grid, and the last page's rows.
void BM_BareRegisterStatements(benchmark::State& state) {
    QTemporaryDir tmp;
    store::EngineConfig config(QDir(tmp.path()).filePath(QStringLiteral("engine.ini")));
    config.addAlias(QStringLiteral("Korvane"), decade().dir, QStringLiteral("PARADOX"));
    bench::SilentDialogs dialogs;
    // Only the SQL text of the data module's QCantAnulados statement is kept; the temporary
    // TDModulo is built and dropped outside the timed loop.
    const QByteArray count =
        store::TDModulo(dialogs, tmp.path(), config).statements.QCantAnulados.sql().toUtf8();
    const QByteArray totals =
        QByteArray(
            "SELECT Sum(Base_Imponible), Sum(Impuesto_Sellos), sum(Total_impuesto_retenido), "
            "sum(Intereses), sum(Recargo_x_mora) FROM TOperaciones WHERE +Agente_id = 1 AND ") +
        operation_register::kFiltroVigentes;
    const QByteArray keys = QByteArray("SELECT rowid FROM TOperaciones WHERE +Agente_id = 1 AND ") +
                            operation_register::kFiltroVigentes +
                            " ORDER BY Agente_id, Numero_comprobante, rowid";
    const QByteArray path =
        QDir(decade().dir).filePath(store::tableDef("TOperaciones").fileName()).toUtf8();
    const QByteArray key = "PRAGMA key = \"x'" + store::tableKeyHex() + "'\"";
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(raw, key.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(raw, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
    // Prepares, steps every row through row, then finalizes; a failed prepare records the error
    // and returns without calling row, and the pass goes on with the next statement.
    const auto each = [&](const char* sql, const auto& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(raw));
            return;
        }
        while (sqlite3_step(st) == SQLITE_ROW)
            row(st);
        sqlite3_finalize(st);
    };
    for (auto _ : state) {
        // Refilled each pass from the key statement, in the register's order, so the last page
        // below is its tail.
        std::vector<sqlite3_int64> rowids;
        each(keys.constData(),
             [&](sqlite3_stmt* st) { rowids.push_back(sqlite3_column_int64(st, 0)); });
        each(count.constData(),
             [](sqlite3_stmt* st) { benchmark::DoNotOptimize(sqlite3_column_int64(st, 0)); });
        each(totals.constData(), [](sqlite3_stmt* st) {
            for (int c = 0; c < 5; ++c)
                benchmark::DoNotOptimize(sqlite3_column_double(st, c));
        });
        // Starts kGridRows from the end, or at zero when fewer keys were found, so the unsigned
        // subtraction never wraps; with a grid of 25 and 100 keys, i runs 75 to 99.
        for (std::size_t i = rowids.size() > bench::kGridRows ? rowids.size() - bench::kGridRows
                                                              : 0;
             i < rowids.size(); ++i) {
            // Each row of that page is fetched by its own statement, prepared and finalized per
            // rowid.
            const QByteArray row =
                "SELECT * FROM TOperaciones WHERE rowid = " + QByteArray::number(rowids[i]);
            each(row.constData(), [](sqlite3_stmt* st) {
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            });
        }
    }
    sqlite3_close(raw);
}

BENCHMARK(BM_RegisterScrollToEnd)->Apply(bench::runs)->Iterations(5);
BENCHMARK(BM_BarePendingRowids)->Apply(bench::runs)->Iterations(5);
BENCHMARK(BM_BareRegisterStatements)->Apply(bench::runs)->Iterations(5);

} // namespace
