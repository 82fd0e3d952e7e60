// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/OperationCommit.h"

#include "store/Connection.h"
#include "store/TDModulo.h"

#include <optional>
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

// These fields are copied by the same name from each scratch party row into its committed row.
constexpr const char* kPartyCopy[] = {"Retenido_id", "Impuesto_x_parte", "Total_Impuesto_x_parte"};

using Row = std::vector<std::pair<QString, Value>>;

// Every scratch party is read into memory before any write. The appends and deletes that follow
// therefore work from this snapshot, not from a moving cursor. The table is left positioned past
// its last row.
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
    // cancel drops any append or edit left pending on the committed tables by the failed write.
    // Only then do the refreshes read all four tables again. Any exception here is swallowed, so
    // the caller's rethrow carries the original error.
    try {
        for (Table* t : {dm.TIntervinientes.get(), dm.TOperaciones.get()})
            t->cancel();
        for (Table* t : {dm.TOperaciones.get(), dm.TIntervinientes.get(),
                         dm.TOperaciones_temp.get(), dm.TIntervinientes_temp.get()})
            t->refresh();
    } catch (...) {
    }
}

void deleteScratchRows(store::TDModulo& dm, const Table& table, const Value& operationId) {
    // The DELETE runs on the connection of the table's group, not through the table's cursor. The
    // table's view therefore still lists the rows until a refresh, which the commit does at its
    // end.
    store::Database& db = dm.database();
    store::Statement remove(
        db.connection(table.def().group),
        QStringLiteral("DELETE FROM %1 WHERE Operacion_id = ?").arg(db.qualifiedName(table.def())));
    remove.bind(1, operationId);
    remove.exec();
}

// Whether the operation is in the files, read again after the commit reported a failure.
bool operationStored(store::TDModulo& dm, std::int64_t id, std::int64_t receipt) {
    // A row is counted only when both the key and the receipt match. This check is what the
    // transaction's commit uses to tell a stored operation from a lost one.
    store::Database& db = dm.database();
    const store::TableDef& def = dm.TOperaciones->def();
    store::Statement stored(db.connection(def.group),
                            QStringLiteral("SELECT count(*) FROM %1 WHERE Operacion_id = ? AND "
                                           "Numero_comprobante = ?")
                                .arg(db.qualifiedName(def)));
    stored.bind(1, Value(id));
    stored.bind(2, Value(receipt));
    stored.step();
    return stored.columnInt(0) > 0;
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
    // Any count above zero means the number is taken, whatever the count is.
    return used.columnInt(0) > 0;
}

std::int64_t takeReceiptNumber(store::TDModulo& dm) {
    Table& scratch = *dm.TOperaciones_temp;
    store::Query& highest = dm.statements.Qnext_comprobante;
    highest.close();
    highest.open();
    // The number is one past the highest, or 1 when the query returns no row. For example, a
    // highest of 120 gives 121. A shown number of 121 or more is kept, while 120 is renumbered to
    // 121.
    const std::int64_t next =
        highest.isEmpty() ? 1 : highest.value(QStringLiteral("nuevo_compro")).asInt() + 1;
    highest.close();
    const std::int64_t shown = scratch.field(QStringLiteral("Numero_comprobante")).asInt();
    if (shown >= next) return shown;
    store::Database& db = dm.database();
    const store::TableDef& def = scratch.def();
    // The scratch row is renumbered by its key with a direct UPDATE. The refresh afterwards lets
    // the table's field read the new number.
    store::Statement renumber(db.connection(def.group),
                              QStringLiteral("UPDATE %1 SET Numero_comprobante = ? WHERE "
                                             "Operacion_id = ?")
                                  .arg(db.qualifiedName(def)));
    renumber.bind(1, Value(next));
    renumber.bind(2, scratch.field(QStringLiteral("Operacion_id")).value());
    renumber.exec();
    scratch.refresh();
    return next;
}

std::int64_t commitScratchOperation(store::TDModulo& dm, const CommitHook& afterWrite) {
    std::optional<store::Transaction> tx;
    try {
        // When the transaction cannot even start, the views are refreshed and the error goes on
        // unchanged.
        tx.emplace(dm.database().connection(store::Group::Agent));
    } catch (...) {
        showStoredRows(dm);
        throw;
    }
    return commitScratchOperation(dm, *tx, afterWrite);
}

std::int64_t commitScratchOperation(store::TDModulo& dm, store::Transaction& tx,
                                    const CommitHook& afterWrite) {
    // The hook runs only when one is set. Whatever it throws lands in the catch blocks below and
    // rolls everything back.
    const auto wrote = [&](CommitWrite write, int index) {
        if (afterWrite) afterWrite(write, index);
    };
    Table& scratch = *dm.TOperaciones_temp;
    Table& ops = *dm.TOperaciones;
    Table& parties = *dm.TIntervinientes;
    // The receipt is read once, before any write. It serves the duplicate check, the messages and
    // the check after a failed commit.
    const std::int64_t receipt = scratch.field(QStringLiteral("Numero_comprobante")).asInt();
    std::int64_t id = 0;
    store::Transaction::Outcome outcome = store::Transaction::Outcome::Committed;
    try {
        Row operation;
        for (const auto& [committed, source] : kOperationCopy)
            operation.emplace_back(QLatin1String(committed),
                                   scratch.field(QLatin1String(source)).value());
        const std::vector<Row> scratchRows = scratchParties(*dm.TIntervinientes_temp);
        // The duplicate is raised as an EngineError inside the try, so it rolls back like any
        // engine failure. The arg call pads the number to ten digits, so 42 shows as 0000000042.
        if (receiptNumberUsed(dm, receipt))
            throw store::EngineError(
                QStringLiteral("El N° de Comprobante %1 ya fue utilizado por otra Operación.")
                    .arg(receipt, 10, 10, QLatin1Char('0')));
        ops.append();
        ops.setValues(operation);
        ops.post();
        // The key is read back after the post, because the committed table assigns it. It is what
        // the function returns.
        id = ops.field(QStringLiteral("Operacion_id")).asInt();
        wrote(CommitWrite::Operation, 0);
        for (std::size_t i = 0; i < scratchRows.size(); ++i) {
            parties.append();
            parties.setValues(scratchRows[i]);
            parties.post();
            wrote(CommitWrite::Party, static_cast<int>(i));
        }
        // Only this entry's scratch rows go: another program may be entering an operation
        // of its own on the same scratch tables.
        const Value scratchId = scratch.field(QStringLiteral("Operacion_id")).value();
        deleteScratchRows(dm, *dm.TIntervinientes_temp, scratchId);
        wrote(CommitWrite::ScratchParties, 0);
        deleteScratchRows(dm, scratch, scratchId);
        wrote(CommitWrite::ScratchOperation, 0);
        // The lambda lets the transaction check whether the operation was stored all the same when
        // the commit fails. That check yields StoredDespiteDiskError.
        outcome = tx.commit([&] { return operationStored(dm, id, receipt); });
    } catch (const store::EngineError& e) {
        tx.rollback();
        showStoredRows(dm);
        // Only a disk error gets the added line saying the operation was not stored. Every other
        // engine error is rethrown unchanged.
        if (e.code() != store::EngineError::DiskError) throw;
        throw store::EngineError(
            e.code(), e.message() + QStringLiteral("\r\rLa operación no quedó registrada."));
    } catch (...) {
        tx.rollback();
        showStoredRows(dm);
        throw;
    }
    // After a disk error at commit, the operation is shown as stored and made the current row of
    // TOperaciones, so the user does not enter it again.
    if (outcome == store::Transaction::Outcome::StoredDespiteDiskError) {
        showStoredRows(dm);
        dm.dialogs().message(
            QStringLiteral("Atención"),
            QStringLiteral("La operación quedó registrada con el N° de Comprobante %1, pero el "
                           "disco informó un error al terminar de grabarla.\r\rNo la ingrese "
                           "de nuevo; verifique el disco.")
                .arg(receipt, 10, 10, QLatin1Char('0')),
            ports::Dialogs::Buttons::Ok);
        ops.locate(QStringLiteral("Operacion_id"), Value(id));
    }
    // The scratch views are refreshed so they drop the rows that the direct DELETEs removed.
    dm.TIntervinientes_temp->refresh();
    dm.TOperaciones_temp->refresh();
    return id;
}

} // namespace operations
