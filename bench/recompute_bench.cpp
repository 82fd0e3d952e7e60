// SPDX-License-Identifier: GPL-3.0-or-later
// The time to recompute the tax of the operation being entered, which runs on every change of
// one of its fields: the budget is 1 ms, well inside a 16 ms frame.
#include "operations/EntryView.h"
#include "operations/OperationRules.h"
#include "ports/Clock.h"
#include "store/Catalog.h"
#include "store/CsvTable.h"
#include "store/Database.h"
#include "store/DatabaseInit.h"
#include "store/EngineConfig.h"
#include "store/TDModulo.h"

#include "Runs.h"
#include "SilentDialogs.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

// A database from the shipped reference data plus one act, one valuation and one update rate
// that send the operation down its longest path: valuation, late, one currency.
struct Entry {
    QTemporaryDir tmp;
    bench::SilentDialogs dialogs;
    // The clock's day is the operation date of the first benchmark and later than that of the
    // second.
    ports::FixedClock clock{QDate(2026, 6, 25)};
    operations::EntryViewState view;
    std::unique_ptr<store::TDModulo> dm;
    // Points at the rules owned by dm, valid while dm lives.
    operations::OperationRules* rules = nullptr;

    Entry() {
        const QString dir = QDir(tmp.path()).filePath(QStringLiteral("Base"));
        store::initDatabase(dir);
        {
            store::Database db(dir, store::Database::Checks::Off);
            db.open();
            const auto load = [&db](const char* table, const char* csv) {
                store::importCsv(db, store::tableDef(QLatin1String(table)), QByteArray(csv));
            };
            load("TActividades", "Codigo_actividad,Descripcion,Alicuota,Minimo,Divisible,"
                                 "Carga_manual,Periodo_desde,Periodo_hasta,Tipo\n"
                                 "0000001,Transferencia,1,0,S,N,200001,,A\n");
            load("TAvaluos_automotores",
                 "MARCA_MODELO,ANIO_FABRICACION,VALOR,ANIO_AVALUO\nFIA-PAL,2020,150000,2026\n");
            // One currency with rate 1, so conversion does not change amounts.
            load("TCotizaciones_monedas", "moneda,fecha_desde,COTIZACION\n$,01/01/1992,1\n");
            load("TValores_indices_act", "fecha_desde,valor\n01/01/2020,0.1\n");
        }
        store::EngineConfig config(QDir(tmp.path()).filePath(QStringLiteral("engine.ini")));
        config.addAlias(QStringLiteral("Korvane"), dir, QStringLiteral("PARADOX"));
        dm = std::make_unique<store::TDModulo>(dialogs, tmp.path(), config);
        dm->setClock(clock);
        // The rules are installed, given the view, and a new operation is started before any
        // set(), which writes into that scratch record.
        rules = &dm->install<operations::OperationRules>();
        rules->setEntryView(&view);
        rules->startNewOperation();
    }

    // Each setValue on the scratch record triggers the recompute being timed.
    void set(const char* field, const store::Value& v) const {
        dm->TOperaciones_temp->field(QLatin1String(field)).setValue(v);
    }
};

void BM_RecomputeWithoutVehicle(benchmark::State& state) {
    Entry e;
    // The operation date equals the clock's day.
    e.set("Fecha_operacion", store::Value(QDate(2026, 6, 25)));
    e.set("Codigo_actividad", store::Value(QStringLiteral("0000001")));
    // Each iteration sets a new amount (1001, 1002, …), so every write changes the field.
    double amount = 1000;
    for (auto _ : state)
        e.set("Base_imponible", store::Value(amount += 1));
}

void BM_RecomputeValuationLate(benchmark::State& state) {
    Entry e;
    // Dated 1 June, before the clock's 25 June, unlike the case above.
    e.set("Fecha_operacion", store::Value(QDate(2026, 6, 1)));
    e.set("Codigo_actividad", store::Value(QStringLiteral("0000001")));
    e.set("Tipo_automotor", store::Value(QStringLiteral("01")));
    // Year 2020 and FIA-PAL match the single valuation row, so the lookup finds a value.
    e.set("Anio_fabricacion", store::Value(std::int64_t(2020)));
    e.set("Cod_marca_modelo", store::Value(QStringLiteral("FIA-PAL")));
    double amount = 1000;
    for (auto _ : state)
        e.set("Base_imponible", store::Value(amount += 1));
}

// Microseconds, since the budget is 1 ms.
BENCHMARK(BM_RecomputeWithoutVehicle)->Apply(bench::runs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecomputeValuationLate)->Apply(bench::runs)->Unit(benchmark::kMicrosecond);

} // namespace
