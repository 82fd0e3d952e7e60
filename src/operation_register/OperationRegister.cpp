// SPDX-License-Identifier: GPL-3.0-or-later
#include "operation_register/OperationRegister.h"

#include "operations/CharClasses.h"
#include "store/Connection.h"
#include "store/Database.h"
#include "store/EngineError.h"
#include "store/TDModulo.h"

namespace operation_register {

using store::Table;
using store::Value;

namespace {

QString text(const Table& t, const char* field) {
    return t.field(QLatin1String(field)).asText();
}

Value currentAgent(const store::TDModulo& dm) {
    const Table& agents = *dm.TAgentes;
    return agents.isOpen() && !agents.isEmpty() ? agents.field(QStringLiteral("Agente_id")).value()
                                                : Value();
}

} // namespace

// Off, text, on and refresh end on the same view as one reading of it with the new text, so
// the view is read once: a register of a decade of operations opens without reading its keys
// three times.
void applyFilter(Table& table, const QString& filterText) {
    table.setFilter(filterText); // reads the view when the filter is on
    table.setFiltered(true);     // reads it when the filter was off
}

void showOperations(store::TDModulo& dm, bool annulled) {
    applyFilter(*dm.TOperaciones, QLatin1String(annulled ? kFiltroAnuladas : kFiltroVigentes));
    dm.TRetenidos->refresh();
}

std::int64_t pendingCount(store::TDModulo& dm) {
    store::Query& q = dm.statements.QCantAnulados;
    q.close();
    q.open();
    return q.value(QStringLiteral("cantidad")).asInt();
}

Value totalWithheld(store::TDModulo& dm) {
    store::Query& q = dm.statements.QTotales;
    q.close();
    q.setParam(QStringLiteral("P_Agente_id"), currentAgent(dm));
    q.open();
    return q.value(QStringLiteral("total_I_Retenido"));
}

Search findReceipt(store::TDModulo& dm, const QString& searched) {
    if (searched.isEmpty() || !operations::Solo_digitos(searched)) return Search::NotDigits;
    if (searched.size() > 10) return Search::TooLong;
    // Ten digits at most always fit a 64-bit integer.
    const std::int64_t number = searched.toLongLong();
    Table& ops = *dm.TOperaciones;
    const store::Field& receipt = ops.field(QStringLiteral("Numero_comprobante"));
    try {
        receipt.coerce(Value(number));
    } catch (const store::EngineError&) {
        // Beyond what the column holds: no operation carries it.
        return Search::NotFound;
    }
    const Table::Bookmark before = ops.bookmark();
    if (ops.findKey({currentAgent(dm), Value(number)})) return Search::Found;
    if (before != 0) ops.gotoBookmark(before);
    return Search::NotFound;
}

const char* searchMessage(Search result) {
    switch (result) {
    case Search::NotDigits:
        return kSoloNumeros;
    case Search::TooLong:
        return kDiezDigitos;
    case Search::NotFound:
        return kNoEncontrado;
    case Search::Found:
        break;
    }
    return "";
}

bool isAnnulled(const Table& operations) {
    return text(operations, "Anulado") != QLatin1String("N");
}

void annul(store::TDModulo& dm) {
    Table& ops = *dm.TOperaciones;
    // The field rules would refuse the receipt's clearing; they are back on however this ends.
    struct RulesOff {
        bool& on;
        explicit RulesOff(bool& flag) : on(flag) { on = false; }
        ~RulesOff() { on = true; }
        RulesOff(const RulesOff&) = delete;
        RulesOff& operator=(const RulesOff&) = delete;
    } off(dm.Validacion_activa);
    try {
        store::Transaction tx(dm.database().connection(store::Group::Agent));
        ops.edit();
        ops.setValues({{QStringLiteral("Anulado"), Value(QStringLiteral("S"))},
                       {QStringLiteral("Numero_recibo"), Value()}});
        ops.post();
        tx.commit();
    } catch (...) {
        try {
            ops.cancel();
            ops.refresh();
        } catch (...) {
        }
        throw;
    }
    ops.flush();
}

void plateLabels(const QString& tipo, QString& col01, QString& col02) {
    const bool numberFirst = tipo == QLatin1String("30");
    col01 = numberFirst ? QStringLiteral("Nro. Patente :") : QStringLiteral("Let. Patente :");
    col02 = numberFirst ? QStringLiteral("Let. Patente :") : QStringLiteral("Nro. Patente :");
}

OperationShown operationShown(const Table& op, const store::TDModulo& dm, int year) {
    OperationShown s;
    const QString code = text(op, "Codigo_actividad");
    s.vehicleGroup = !code.isEmpty() && code < QLatin1String("0000040");
    const QString tipo = text(op, "Tipo_automotor");
    s.weightLabel =
        tipo == QLatin1String("30") ? QStringLiteral("Cilindrada:") : QStringLiteral("Peso:");
    plateLabels(tipo, s.col01Label, s.col02Label);
    s.plateGroup = !text(op, "TipoAutoLook").isEmpty();
    const Value anio = op.field(QStringLiteral("Anio_fabricacion")).value();
    // An empty year compares as zero, as the entry screen's rule reads it.
    const std::int64_t fabricado = anio.isNull() ? 0 : anio.asInt();
    if (fabricado < year - dm.parametros.CANT_ANIO_LIQUIDABLES) return s;
    const bool byWeight =
        tipo == QLatin1String("30") || tipo == QLatin1String("41") || tipo == QLatin1String("42");
    if (!byWeight && fabricado >= year - dm.parametros.CANT_ANIO_POR_AVALUO)
        s.brandModel = true;
    else
        s.weight = true;
    return s;
}

void RememberedFilter::remember(const Table& table) {
    text_ = table.filterText();
}

void RememberedFilter::restore(Table& table) const {
    applyFilter(table, text_);
}

} // namespace operation_register
