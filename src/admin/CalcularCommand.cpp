// SPDX-License-Identifier: GPL-3.0-or-later
// tramvel-admin calcular: the tax of one operation, computed by the entry rules on a scratch
// row inside a transaction that is always rolled back.
#include "admin/AdminCommands.h"
#include "admin/OperationInput.h"

#include "operations/EntryView.h"
#include "operations/OperationRules.h"
#include "store/Connection.h"
#include "store/EngineConfig.h"
#include "store/TDModulo.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace admin {

namespace {

using store::Value;

// The agent's exemption from the minimum, for this run only.
void setExemption(store::TDModulo& dm, bool exempt) {
    // The agent row is edited in place, or one is appended when the table is empty; the flag is
    // stored as "S" or "N", and the caller's transaction keeps the change from lasting.
    store::Table& agents = *dm.TAgentes;
    if (agents.isEmpty())
        agents.append();
    else
        agents.edit();
    agents.field(QStringLiteral("Exento_de_minimo")).setText(exempt ? "S" : "N");
    agents.post();
}

// Party rows for the scratch operation, which must be posted to have its key.
void addParties(store::TDModulo& dm, operations::OperationRules& rules, int count) {
    // The scratch operation is posted first, because its party rows need its key.
    dm.TOperaciones_temp->post();
    store::Table& parties = *dm.TIntervinientes_temp;
    // Rows get Retenido_id 1 up to count, so with count 3 there are three rows with ids 1, 2 and
    // 3; the rules recalculate once, after the last row.
    for (int id = 1; id <= count; ++id) {
        parties.append();
        parties.field(QStringLiteral("Retenido_id")).setValue(Value(std::int64_t(id)));
        parties.post();
    }
    rules.recalculate();
}

// The computed fields of the scratch row as JSON: amounts as doubles, brand and model as text,
// dates as dd/MM/yyyy or null when invalid, and the rules' error as null when empty.
QJsonObject results(store::TDModulo& dm, const operations::OperationRules& rules) {
    const store::Table& op = *dm.TOperaciones_temp;
    QJsonObject json;
    for (const char* name : {"Minimo_calc", "Alicuota_calc", "Comple_min_Calc",
                             "Impuesto_sellosCalc", "Impuesto_x_parteCalc", "Interes_calc",
                             "Rec_x_mora_calc", "Total_retenido", "Impu_x_Avaluo_Calc"})
        json.insert(QLatin1String(name), op.field(QLatin1String(name)).asFloat());
    for (const char* name : {"Marca_calc", "Modelo_calc"})
        json.insert(QLatin1String(name), op.field(QLatin1String(name)).asText());
    for (const char* name : {"Fecha_caducidad", "Fecha_actualizacion"}) {
        const QDate d = op.field(QLatin1String(name)).asDate();
        json.insert(QLatin1String(name), d.isValid()
                                             ? QJsonValue(d.toString(QStringLiteral("dd/MM/yyyy")))
                                             : QJsonValue());
    }
    json.insert(QStringLiteral("Numero_comprobante"),
                static_cast<qint64>(op.field(QStringLiteral("Numero_comprobante")).asInt()));
    json.insert(QStringLiteral("error"), rules.computationError().isEmpty()
                                             ? QJsonValue()
                                             : QJsonValue(rules.computationError()));
    return json;
}

// Computes inside a scratch transaction and writes the results as JSON; a refused input gives
// status 1 on standard error.
int calcular(const Arguments& a, QTextStream& out, QTextStream& err) {
    if (a.positional.size() != 1) throw UsageError("cantidad de argumentos incorrecta");
    for (const char* required : {"--fecha", "--actividad", "--importe", "--porcentaje"})
        if (!a.option(QLatin1String(required)))
            throw UsageError(std::string("falta la opción ") + required);
    bool partsOk = true;
    // --partes defaults to "0"; text that is not an integer, such as "dos", or a negative count
    // such as "-1", is a usage error.
    const int parts =
        a.option(QStringLiteral("--partes")).value_or(QStringLiteral("0")).toInt(&partsOk);
    if (!partsOk || parts < 0) throw UsageError("--partes debe ser un número entero no negativo");

    OperationModule module(a);
    store::TDModulo& dm = *module.dm;
    RecordingDialogs& dialogs = module.dialogs;
    auto& rules = dm.install<operations::OperationRules>();
    // Only the view state is bound to the rules; no entry workflow runs here, so there is no
    // vehicle-type handler and no format check as in alta.
    operations::EntryViewState screen;
    const operations::EntryViewBinding binding(rules, screen);

    QJsonObject json;
    {
        // Nothing of this run may reach the files.
        store::Transaction scratch(dm.database().connection(store::Group::Agent));
        // The exemption is set inside the transaction, so it is undone with the rest of the run.
        setExemption(dm, a.flag(QStringLiteral("--exento")));
        // The scratch operation row is started before any value is typed into it.
        rules.startNewOperation();
        try {
            for (const Input& input : kInputs) {
                const auto value = a.option(QLatin1String(input.option));
                if (!value) continue;
                // Choosing a brand/model allows its missing-valuation notice once; moving on
                // to the next input withdraws it.
                if (QLatin1String(input.field) == QLatin1String("Cod_marca_modelo"))
                    dm.Aviso_avaluo_pendiente = true;
                typeInto(dm, dialogs, input.field, *value);
                dm.Aviso_avaluo_pendiente = false;
                // Each value is checked once typed; a failed check throws Refused, and returning
                // here also leaves the transaction's scope.
                checkOffered(dm, input.field, *value);
            }
        } catch (const Refused& r) {
            err << "tramvel-admin: " << QString::fromStdString(r.what()) << "\n";
            return 1;
        }
        // With no parties asked for, the results come from the operation row alone.
        if (parts > 0) addParties(dm, rules, parts);
        // The results are read inside the block, while the scratch transaction is still open.
        json = results(dm, rules);
    }
    // The messages are added after the transaction's scope ends, so every message of the run is
    // included.
    json.insert(QStringLiteral("mensajes"), dialogs.shown);
    out << QJsonDocument(json).toJson(QJsonDocument::Compact) << "\n";
    return 0;
}

const Registration registration{
    QStringLiteral("calcular"),
    {calcular,
     {QStringLiteral("--exento")},
     "  tramvel-admin calcular --dir DIR --fecha DD/MM/AAAA --actividad CODIGO --importe N\n"
     "      --porcentaje N [--tipo TT] [--anio-fabricacion AAAA] [--peso N] [--marca-modelo COD]\n"
     "      [--minimo N] [--partes N] [--exento] [--hoy DD/MM/AAAA]\n",
     "Calcula el impuesto de sellos de una operación, sin guardar nada. Usa las reglas de la "
     "pantalla de alta y escribe el resultado como JSON. --partes es la cantidad de partes, "
     "--exento exime al agente del mínimo y --hoy fija la fecha del día."}};

} // namespace

} // namespace admin
