// SPDX-License-Identifier: GPL-3.0-or-later
// The start of the program over a large agent database: opening every table and discarding
// the parties never accepted, which asks the referential checks about each deleted row.
// At 20,000 unaccepted withheld parties and 120,000 party rows every check must find its
// rows through an index, or the start takes minutes.
#include "store/Catalog.h"
#include "store/Crypto.h"
#include "store/CsvTable.h"
#include "store/Database.h"
#include "store/DatabaseInit.h"
#include "store/EngineConfig.h"
#include "store/Query.h"
#include "store/TDModulo.h"

#include "DecadeDatabase.h"
#include "Runs.h"
#include "SilentDialogs.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include <sqlite3.h>

namespace {

constexpr int kUnaccepted = 20000;
constexpr int kAccepted = 40000;
constexpr int kOperations = 40000;
constexpr int kParties = 120000; // three to an operation

void fill(store::Database& db, const char* sql, int count) {
    store::Query q(db, QString::fromLatin1(sql));
    q.setParam("count", count);
    q.execSql();
}

// The shipped reference data, one agent, the unaccepted parties first and then the accepted
// ones that the operations' party rows refer to.
void buildDatabase(const QString& dir) {
    store::initDatabase(dir);
    store::Database db(dir, store::Database::Checks::Off);
    db.open();
    store::importCsv(db, store::tableDef("TAgentes"), "Agente_id,Razon_social\n1,REGISTRO\n");
    const char* const parties =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :count) "
        "INSERT INTO TRetenidos (Retenido_id, Razon_social, Tipo_doc, Cuit_doc, Importado) "
        "SELECT i, 'PARTE ' || i, 'C', substr('0000000000' || i, -11, 11), "
        "CASE WHEN i <= %1 THEN 'N' ELSE 'S' END FROM n";
    fill(db, QString::fromLatin1(parties).arg(kUnaccepted).toLatin1().constData(),
         kUnaccepted + kAccepted);
    fill(db,
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :count) "
         "INSERT INTO TOperaciones (Operacion_id, Agente_id, Numero_comprobante, Acepto, "
         "Anulado) SELECT i, 1, i, 'S', 'N' FROM n",
         kOperations);
    const QString rows =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 "
                       "< :count) INSERT INTO TIntervinientes (Operacion_id, Retenido_id, Acepto) "
                       "SELECT i / 3 + 1, %1 + i % %2 + 1, 'S' FROM n")
            .arg(kUnaccepted)
            .arg(kAccepted);
    fill(db, rows.toLatin1().constData(), kParties);
}

void BM_StartWithUnacceptedParties(benchmark::State& state) {
    QTemporaryDir tmp;
    const QString pristine = QDir(tmp.path()).filePath(QStringLiteral("Pristine"));
    const QString dir = QDir(tmp.path()).filePath(QStringLiteral("Base"));
    buildDatabase(pristine);
    QDir().mkpath(dir);
    store::EngineConfig config(QDir(tmp.path()).filePath(QStringLiteral("engine.ini")));
    config.addAlias(QStringLiteral("Korvane"), dir, QStringLiteral("PARADOX"));
    bench::SilentDialogs dialogs;
    for (auto _ : state) {
        state.PauseTiming();
        bench::copyTableFiles(pristine, dir);
        state.ResumeTiming();
        store::TDModulo dm(dialogs, tmp.path(), config);
        dm.openAll();
        dm.discardUnaccepted();
        if (dm.TRetenidos->recordCount() != kAccepted)
            state.SkipWithError("the unaccepted parties were not discarded");
        dm.closeAll();
    }
}

BENCHMARK(BM_StartWithUnacceptedParties)->Apply(bench::longRuns);

// What the program does at start over that database: the data module opens every file,
// checks it, opens every table and statement and loads the parameters; then the rows never
// accepted are discarded.
// The start may write; it works on a copy of the kept decade database.
const QString& decadeCopy() {
    static const bench::DecadeCopy copy;
    return copy.dir;
}

void BM_StartAtADecadeOfOperations(benchmark::State& state) {
    const QString& dir = decadeCopy();
    QTemporaryDir tmp;
    store::EngineConfig config(QDir(tmp.path()).filePath(QStringLiteral("engine.ini")));
    config.addAlias(QStringLiteral("Korvane"), dir, QStringLiteral("PARADOX"));
    bench::SilentDialogs dialogs;
    for (auto _ : state) {
        store::TDModulo dm(dialogs, tmp.path(), config);
        dm.discardUnaccepted();
        if (!dm.tablesOpen()) state.SkipWithError("the tables did not open");
    }
}

// The bare baseline: each of the same eighteen files opened with the raw key and its schema
// read, nothing else.
void BM_BareOpenOfTheSameFiles(benchmark::State& state) {
    const QString& dir = bench::decadeDatabase();
    for (auto _ : state)
        if (!bench::bareOpen(dir)) state.SkipWithError("a file did not open");
}

BENCHMARK(BM_StartAtADecadeOfOperations)->Apply(bench::runs)->Iterations(2);
BENCHMARK(BM_BareOpenOfTheSameFiles)->Apply(bench::runs)->Iterations(2);

// Peak resident memory (KiB) of a child process that starts over the decade database.
double peakOfChild(const QString& dir, const char* mode) {
    QProcess p;
    p.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("start_peak")),
            {dir, QString::fromLatin1(mode)});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) return -1;
    return p.readAllStandardOutput().trimmed().toDouble();
}

// The start's peak against the bare open's, per row of the database: what the table layer
// keeps for each row.
// `mode` is the child's: the start alone, or the start and the register scrolled to its end.
void peakMemory(benchmark::State& state, const char* mode) {
    const QString& dir = decadeCopy();
    double start = 0;
    double bare = 0;
    for (auto _ : state) {
        start = peakOfChild(dir, mode);
        bare = peakOfChild(dir, "bare");
    }
    if (start < 0 || bare < 0) state.SkipWithError("the child did not start");
    const double rows = bench::kDecadeParties + 4.0 * bench::kDecade;
    state.counters["peak_kib"] = start;
    state.counters["bare_peak_kib"] = bare;
    state.counters["rows"] = rows;
    state.counters["bytes_per_row"] = (start - bare) * 1024 / rows;
}

void BM_StartPeakMemory(benchmark::State& state) {
    peakMemory(state, "start");
}
void BM_RegisterScrollPeakMemory(benchmark::State& state) {
    peakMemory(state, "scroll");
}

BENCHMARK(BM_StartPeakMemory)->Apply(bench::longRuns);
BENCHMARK(BM_RegisterScrollPeakMemory)->Apply(bench::longRuns);

} // namespace
