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
#include "SilentDialogs.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include <sqlite3.h>

namespace {

bench::DecadeCopy& decade() {
    static bench::DecadeCopy d;
    return d;
}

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
    const QByteArray path =
        QDir(decade().dir).filePath(store::tableDef("TOperaciones").fileName()).toUtf8();
    const QByteArray key = "PRAGMA key = \"x'" + store::tableKeyHex() + "'\"";
    const QByteArray sql = QByteArray("SELECT rowid FROM TOperaciones WHERE +Agente_id = 1 AND ") +
                           operation_register::kFiltroVigentes +
                           " ORDER BY Agente_id, Numero_comprobante, rowid";
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(raw, key.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(raw, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(raw, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(raw));
            break;
        }
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int64(st, 0)), ++rows;
        sqlite3_finalize(st);
    }
    sqlite3_close(raw);
    state.counters["rows"] = rows;
}

BENCHMARK(BM_RegisterScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BarePendingRowids)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
