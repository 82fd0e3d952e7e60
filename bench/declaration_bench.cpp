// SPDX-License-Identifier: GPL-3.0-or-later
// Creating a declaration over 5,000 pending operations and writing its export file, each beside
// its bare equivalent in the same run: the SQL UPDATE that stamps the period, and an fwrite of
// the same bytes followed by fdatasync, since the writer makes its file durable. The budget is
// 1.5 times the bare figure.
#include "declarations/DeclarationRules.h"
#include "declarations/ExportFile.h"
#include "declarations/ExportWriters.h"
#include "ports/Clock.h"
#include "store/Catalog.h"
#include "store/Connection.h"
#include "store/CsvTable.h"
#include "store/Database.h"
#include "store/DatabaseInit.h"
#include "store/EngineConfig.h"
#include "store/Query.h"
#include "store/TDModulo.h"

#include "Runs.h"
#include "SilentDialogs.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include <unistd.h>

namespace {

// Each operation has two parties, so the setup loads 5,000 operations, 10,000 link rows and 10,000
// parties.
constexpr int kOperations = 5000;

// Types the period 1/2008 into the dialog and accepts it.
class Dialog : public declarations::DeclarationScreens {
public:
    explicit Dialog(store::TDModulo& dm) : dm_(dm) {}
    // Does nothing, so no time inside newDeclaration goes to completing the pending operations.
    void completePendingOperations() override {}
    // Writes the period into the declaration record through its fields and accepts it. 2008 and 1
    // are the period that reset() clears and that buildDeclarationFile reads back as {1, 2008, 1}.
    bool acceptNewDeclaration() override {
        dm_.TDecl_juradas->field(QStringLiteral("Anio")).setValue(store::Value(2008));
        dm_.TDecl_juradas->field(QStringLiteral("Anticipo")).setValue(store::Value(1));
        return true;
    }

private:
    // Held by reference: a Dialog must not outlive the TDModulo it fills.
    store::TDModulo& dm_;
};

// The shipped reference data, one agent, the months, and 5,000 pending operations of two
// parties each.
struct Declarations {
    // Members are destroyed in reverse order. So dm goes first, while the dialogs and clock it was
    // given still exist, and the temporary directory is removed last.
    QTemporaryDir tmp;
    bench::SilentDialogs dialogs;
    // A fixed date, so the declaration's result does not depend on the day the benchmark runs.
    ports::FixedClock clock{QDate(2008, 1, 15)};
    std::unique_ptr<store::TDModulo> dm;

    Declarations() {
        const QString dir = QDir(tmp.path()).filePath(QStringLiteral("Base"));
        // initDatabase creates the table files. A short-lived Database with checks off then
        // imports the CSVs, and its scope closes it before the TDModulo opens the same files.
        store::initDatabase(dir);
        {
            store::Database db(dir, store::Database::Checks::Off);
            db.open();
            // Anio and Anticipo are not among these columns, so every operation is loaded with an
            // empty period, which is the state reset() restores.
            QByteArray ops = "Operacion_id,Agente_id,Numero_comprobante,Fecha_operacion,"
                             "Fecha_actualizacion,Anulado,Numero_recibo,Codigo_actividad,Col01,"
                             "Col02,Base_imponible,Alicuota,Impuesto_sellos,Intereses,"
                             "Recargo_x_mora,Total_impuesto_retenido,Porcentaje_transferencia\n";
            QByteArray parties = "Operacion_id,Retenido_id,Acepto\n";
            QByteArray retenidos = "Retenido_id,Razon_social,Tipo_doc,Cuit_doc,Domicilio,Cp,"
                                   "Localidad,Provincia,Importado\n";
            for (int i = 1; i <= kOperations; ++i) {
                const QByteArray n = QByteArray::number(i);
                // Receipt numbers are "000000" followed by 1000 + i, so operation 1 gets
                // 0000001001. The amounts agree: 12345.67 × 1.5% = 185.19, and 185.19 + 1.5 + 2.25
                // = 188.94.
                ops += n + "," + "1," + n + ",03/01/2008,03/01/2008,N,000000" +
                       QByteArray::number(1000 + i) +
                       ",0000001,ABC,123,12345.67,1.5,185.19,1.5,"
                       "2.25,188.94,100\n";
                // Operation n links parties n and kOperations + n; for example, operation 1 links
                // parties 1 and 5001. Each party is therefore used by exactly one operation.
                parties +=
                    n + "," + n + ",S\n" + n + "," + QByteArray::number(kOperations + i) + ",S\n";
            }
            // Parties 1 to 10,000 cover both ranges linked above.
            for (int r = 1; r <= 2 * kOperations; ++r)
                retenidos += QByteArray::number(r) + ",CONTRIBUYENTE NUMERO " +
                             QByteArray::number(r) + ",C," + QByteArray::number(20000000000LL + r) +
                             ",CALLE 123,5400,SAN JUAN,SAN JUAN,S\n";
            const auto load = [&db](const char* table, const QByteArray& csv) {
                store::importCsv(db, store::tableDef(QLatin1String(table)), csv);
            };
            load("TAgentes", "Agente_id,Codigo_actividad,Razon_social,Cuit\n"
                             "1,0000001,REGISTRO,20000000001\n");
            // Only the month of the declared period is loaded.
            load("TMeses", "Nro_mes,Mes\n1,Enero\n");
            load("TOperaciones", ops);
            load("TIntervinientes", parties);
            load("TRetenidos", retenidos);
        }
        // The engine configuration lives in the temporary directory, and its alias points at the
        // database just built. The TDModulo opens the database through this configuration.
        store::EngineConfig config(QDir(tmp.path()).filePath(QStringLiteral("engine.ini")));
        config.addAlias(QStringLiteral("Korvane"), dir, QStringLiteral("PARADOX"));
        dm = std::make_unique<store::TDModulo>(dialogs, tmp.path(), config);
        // Installed before any rule runs, so every rule that asks the module for the date sees 15
        // January 2008.
        dm->setClock(clock);
    }

    // Declares the period 1/2008.
    void declare() {
        // Declares with the same dialog as the benchmark, so the export benchmarks read a
        // declaration made the same way.
        Dialog dialog(*dm);
        if (!declarations::DeclarationRules::of(*dm).newDeclaration(dialog))
            throw std::runtime_error("no declaration");
    }

    // Makes every operation pending again and removes the declaration.
    void reset() {
        // Both statements run in one transaction on the agent connection. The refreshes come after
        // the commit so the open tables drop their cached rows and see the cleared periods.
        store::Connection& conn = dm->database().connection(store::Group::Agent);
        store::Transaction tx(conn);
        store::Query(dm->database(), QStringLiteral("update TOperaciones set Anio = null, "
                                                    "Anticipo = null"))
            .execSql();
        store::Query(dm->database(), QStringLiteral("delete from TDecl_juradas")).execSql();
        tx.commit();
        dm->TDecl_juradas->refresh();
        dm->TOperaciones->refresh();
    }
};

void BM_NewDeclaration(benchmark::State& state) {
    Declarations d;
    // Installed once, outside the timed loop, so only newDeclaration is measured.
    auto& rules = d.dm->install<declarations::DeclarationRules>();
    Dialog dialog(*d.dm);
    for (auto _ : state) {
        // The reset is not timed; each timed call starts from 5,000 pending operations and no
        // declaration.
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
        if (!rules.newDeclaration(dialog)) state.SkipWithError("no declaration");
    }
}
BENCHMARK(BM_NewDeclaration)->Apply(bench::runs);

// The bare figure for the budget: the same period stamped by one UPDATE, without the rules around
// it.
void BM_BareStampingUpdate(benchmark::State& state) {
    Declarations d;
    store::Connection& conn = d.dm->database().connection(store::Group::Agent);
    for (auto _ : state) {
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
        store::Transaction tx(conn);
        // After reset() every row matches the where clause, so all 5,000 rows are stamped each
        // iteration.
        conn.exec(QStringLiteral("update TOperaciones set Anio = 2008, Anticipo = 1 where Anio "
                                 "is null and Anticipo is null"));
        tx.commit();
    }
}
BENCHMARK(BM_BareStampingUpdate)->Apply(bench::runs);

// Builds and writes the file each iteration. Compared with BM_WriteExportFile, it shows what
// building the file costs.
void BM_ExportFile(benchmark::State& state) {
    Declarations d;
    d.declare();
    QTemporaryDir out;
    declarations::SilentExportView view;
    for (auto _ : state) {
        const auto file = declarations::buildDeclarationFile(*d.dm, {1, 2008, 1});
        declarations::writeToDirectory(file, out.path(), view);
    }
}
// MinTime(0.5) makes each repetition run for at least half a second, since a single write is
// short.
BENCHMARK(BM_ExportFile)->Apply(bench::runs)->MinTime(0.5);

void BM_WriteExportFile(benchmark::State& state) {
    Declarations d;
    d.declare();
    // Built once, so only writeToDirectory is timed.
    const auto file = declarations::buildDeclarationFile(*d.dm, {1, 2008, 1});
    QTemporaryDir out;
    declarations::SilentExportView view;
    for (auto _ : state)
        declarations::writeToDirectory(file, out.path(), view);
}
BENCHMARK(BM_WriteExportFile)->Apply(bench::runs)->MinTime(0.5);

// The file's bytes written by one fwrite; `durable` adds the fdatasync that our writer does
// before it reports the file as written.
void bareFwrite(benchmark::State& state, bool durable) {
    Declarations d;
    d.declare();
    QByteArray bytes;
    // The lines' bytes are joined, so the bare write handles exactly the bytes the writer
    // receives.
    for (const auto& line : declarations::buildDeclarationFile(*d.dm, {1, 2008, 1}).lines)
        bytes += line.bytes;
    QTemporaryDir out;
    const QByteArray path = QDir(out.path()).filePath(QStringLiteral("bare.dra")).toLocal8Bit();
    for (auto _ : state) {
        // "wb" truncates the file, so each iteration writes it from empty.
        std::FILE* f = std::fopen(path.constData(), "wb");
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), f);
        // fflush moves stdio's buffer to the kernel before fdatasync. Without it, the sync could
        // run before all the bytes were handed over. If fflush fails, fdatasync is skipped.
        if (durable && (std::fflush(f) != 0 || ::fdatasync(::fileno(f)) != 0))
            state.SkipWithError("fdatasync failed");
        std::fclose(f);
    }
    // Reports the file's size beside the time, so the bare figures can be compared with the
    // writer's.
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
void BM_BareFwrite(benchmark::State& state) {
    bareFwrite(state, false);
}
void BM_BareFwriteAndSync(benchmark::State& state) {
    bareFwrite(state, true);
}
BENCHMARK(BM_BareFwrite)->Apply(bench::runs)->MinTime(0.5);
BENCHMARK(BM_BareFwriteAndSync)->Apply(bench::runs)->MinTime(0.5);

} // namespace
