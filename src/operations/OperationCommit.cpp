#include "operations/OperationCommit.h"

#include "store/Connection.h"
#include "store/TDModulo.h"

#include <utility>
#include <vector>

namespace operations {

namespace {

using store::Table;
using store::Value;

// Committed field and the scratch field it is copied from, in the order they are assigned.
constexpr std::pair<const char*, const char*> kOperationCopy[] = {
    {"Agente_id", "Agente_id"},
    {"Codigo_actividad", "Codigo_actividad"},
    {"Fecha_operacion", "Fecha_operacion"},
    {"Base_imponible", "Base_imponible"},
    {"Alicuota", "Alicuota"},
    {"Impuesto_sellos", "Impuesto_sellos"},
    {"Total_impuesto_retenido", "Total_impuesto_retenido"},
    {"Complemento_minimo", "Complemento_minimo"},
    {"Minimo", "Minimo"},
    {"Impuesto_x_parte", "Impuesto_x_parte"},
    {"Anio_fabricacion", "Anio_fabricacion"},
    {"Tipo_automotor", "Tipo_automotor"},
    {"Peso", "Peso"},
    {"Marca", "Marca"},
    {"Modelo", "Modelo"},
    {"Col01", "Col01"},
    {"Col02", "Col02"},
    {"Cod_marca_modelo", "Cod_marca_modelo"},
    {"Numero_comprobante", "Numero_comprobante"},
    {"Fecha_actualizacion", "Fecha_actualizacion"},
    {"Anulado", "Anulado"},
    {"Desc_actividad", "Desc_actividad"},
    {"Fecha_caducidad", "Fecha_caducidad"},
    {"Intereses", "Intereses"},
    {"Recargo_x_mora", "Recargo_x_mora"},
    {"Numero_recibo", "Numero_recibo"},
    {"Impuesto_x_avaluo", "Impuesto_x_Avaluo"},
    {"Porcentaje_transferencia", "Porcentaje_transferencia"}};

constexpr const char* kPartyCopy[] = {"Retenido_id", "Impuesto_x_parte", "Total_Impuesto_x_parte"};

using Row = std::vector<std::pair<QString, Value>>;

std::vector<Row> scratchParties(Table& parties) {
    std::vector<Row> rows;
    for (parties.first(); !parties.eof(); parties.next()) {
        Row row;
        for (const char* name : kPartyCopy)
            row.emplace_back(QLatin1String(name), parties.field(QLatin1String(name)).value());
        rows.push_back(std::move(row));
    }
    return rows;
}

// After a rollback the tables' views may list rows that are gone, or miss the scratch rows
// that came back.
// The failure that stopped the commit is the one to report, so a failure here is not.
void showStoredRows(store::TDModulo& dm) noexcept {
    try {
        for (Table* t : {dm.TIntervinientes.get(), dm.TOperaciones.get()})
            t->cancel();
        for (Table* t : {dm.TOperaciones.get(), dm.TIntervinientes.get(),
                         dm.TOperaciones_temp.get(), dm.TIntervinientes_temp.get()})
            t->refresh();
    } catch (...) {
    }
}

} // namespace

bool receiptNumberUsed(store::TDModulo& dm, std::int64_t number) {
    store::Database& db = dm.database();
    const store::TableDef& def = dm.TOperaciones->def();
    store::Statement used(db.connection(def.group),
                          QStringLiteral("SELECT count(*) FROM %1 WHERE Numero_comprobante = ?")
                              .arg(db.qualifiedName(def)));
    used.bind(1, Value(number));
    used.step();
    return used.columnInt(0) > 0;
}

std::int64_t commitScratchOperation(store::TDModulo& dm, const CommitHook& afterWrite) {
    const auto wrote = [&](CommitWrite write, int index) {
        if (afterWrite) afterWrite(write, index);
    };
    Table& scratch = *dm.TOperaciones_temp;
    Table& ops = *dm.TOperaciones;
    Table& parties = *dm.TIntervinientes;
    Row operation;
    for (const auto& [committed, source] : kOperationCopy)
        operation.emplace_back(QLatin1String(committed),
                               scratch.field(QLatin1String(source)).value());
    const std::vector<Row> scratchRows = scratchParties(*dm.TIntervinientes_temp);

    std::int64_t id = 0;
    try {
        store::Transaction tx(dm.database().connection(store::Group::Agent));
        const std::int64_t receipt = scratch.field(QStringLiteral("Numero_comprobante")).asInt();
        if (receiptNumberUsed(dm, receipt))
            throw store::EngineError(
                QStringLiteral("El N° de Comprobante %1 ya fue utilizado por otra Operación.")
                    .arg(receipt, 10, 10, QLatin1Char('0')));
        ops.append();
        ops.setValues(operation);
        ops.post();
        id = ops.field(QStringLiteral("Operacion_id")).asInt();
        wrote(CommitWrite::Operation, 0);
        for (std::size_t i = 0; i < scratchRows.size(); ++i) {
            parties.append();
            parties.setValues(scratchRows[i]);
            parties.post();
            wrote(CommitWrite::Party, static_cast<int>(i));
        }
        dm.statements.QElimino_Intervinientes.execSql();
        wrote(CommitWrite::ScratchParties, 0);
        dm.statements.QElimino_Operaciones.execSql();
        wrote(CommitWrite::ScratchOperation, 0);
        tx.commit();
    } catch (...) {
        showStoredRows(dm);
        throw;
    }
    dm.TIntervinientes_temp->refresh();
    dm.TOperaciones_temp->refresh();
    return id;
}

} // namespace operations
