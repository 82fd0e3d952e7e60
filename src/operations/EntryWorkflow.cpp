// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/EntryWorkflow.h"

#include "operations/OperationRules.h"
#include "operations/Rounding.h"
#include "store/Connection.h"
#include "store/TDModulo.h"

#include <optional>

namespace operations {

const char* const kDatosIncompletos =
    "Debe completar la Totalidad de la Infomación Solicitada.\r\rVerifique.";
const char* const kOperacionIncompleta = "Datos de la Operación están Incompletos, Revise.";
const char* const kSinEsteDato = "No es posible seguir con la Operación sin este Dato.";

namespace {

using store::Table;
using store::Value;

const QString kAtencion = QStringLiteral("Atención");

QString text(const Table& t, const char* field) {
    return t.field(QLatin1String(field)).asText();
}

bool isNull(const Table& t, const char* field) {
    return t.field(QLatin1String(field)).isNull();
}

// Reuses q for one id: it closes the query, binds the parameter and reopens it. It returns the
// column as an integer, or 0 when no row comes back.
std::int64_t count(store::Query& q, const char* param, const Value& id, const char* column) {
    q.close();
    q.setParam(QLatin1String(param), id);
    q.open();
    return q.isEmpty() ? 0 : q.value(QLatin1String(column)).asInt();
}

} // namespace

bool isVehicleActivity(const QString& code) {
    // This is a plain string comparison of fixed-width codes. "0000039" sorts below "0000040" and
    // counts as a vehicle activity; "0000040" and above do not. An empty code also sorts lower.
    return code < QLatin1String("0000040");
}

bool EntryScreenState::vehicleTypeShown() const {
    return !operation_.field(QStringLiteral("Tipo_automotor")).isNull();
}

bool EntryScreenState::operationDateShown() const {
    return !operation_.field(QStringLiteral("Fecha_operacion")).isNull();
}

EntryWorkflow::EntryWorkflow(store::TDModulo& dm, OperationRules& rules, EntryScreen& screen)
    : dm_(dm), rules_(rules), screen_(screen) {}

// A new entry starts with its operation not yet posted. insertParty posts it once, before the
// first party.
void EntryWorkflow::start() {
    rules_.startNewOperation();
    Operacion_sin_grabar = true;
}

bool EntryWorkflow::isVehicleAct() const {
    return isVehicleActivity(text(*dm_.TOperaciones_temp, "Codigo_actividad"));
}

// The count comes from the QIntervinientes query for the scratch operation's id, not from the rows
// held in TIntervinientes_temp.
int EntryWorkflow::partyCount() const {
    return static_cast<int>(
        count(dm_.statements.QIntervinientes, "P_operacion_id",
              dm_.TOperaciones_temp->field(QStringLiteral("Operacion_id")).value(), "Cantidad"));
}

// Type "30" gets "Cilindrada:", with the number before the letters. Any other type, empty
// included, gets "Peso:", with the letters before the number.
void EntryWorkflow::setLabelsFor(const QString& tipo) {
    if (tipo == QLatin1String("30"))
        screen_.setTypeLabels(QStringLiteral("Cilindrada:"), QStringLiteral("Nro. Patente :"),
                              QStringLiteral("Let. Patente :"));
    else
        screen_.setTypeLabels(QStringLiteral("Peso:"), QStringLiteral("Let. Patente :"),
                              QStringLiteral("Nro. Patente :"));
}

void EntryWorkflow::enablePartyButtons() {
    const Table& parties = *dm_.TIntervinientes_temp;
    screen_.setPartyButtonsEnabled(parties.isOpen() && !parties.isEmpty());
}

void EntryWorkflow::FormActivate() {
    const Table& op = *dm_.TOperaciones_temp;
    // Activation clears Conservar_temporales, so close empties the scratch tables unless cancel
    // sets the flag again.
    Conservar_temporales = false;
    const QString code = text(op, "Codigo_actividad");
    // The empty check comes first because an empty code sorts below "0000040" and would otherwise
    // count as a vehicle activity.
    screen_.setVehicleGroupVisible(!code.isEmpty() && isVehicleActivity(code));
    screen_.setPlateGroupVisible(screen_.vehicleTypeShown());
    screen_.setManualMinimumShown(text(op, "Carga_Manual_look") == QLatin1String("S"));
    enablePartyButtons();
    setLabelsFor(text(op, "Tipo_automotor"));
    screen_.setOperationGroupEnabled(false);
    screen_.setUpdateDateEnabled(false);
    screen_.focusInput(EntryScreen::Input::OperationDate);
}

void EntryWorkflow::activityChosen() {
    Table& op = *dm_.TOperaciones_temp;
    screen_.setVehicleGroupVisible(isVehicleAct());
    const QString exempt = dm_.TAgentes->field(QStringLiteral("Exento_de_minimo")).asText();
    // With manual load "S", the minimum is zeroed so it can be typed, and its field shows only for
    // an agent marked "N". Otherwise an agent marked "S" gets a zero minimum and the manual field
    // is hidden.
    if (text(op, "Carga_Manual_look") == QLatin1String("S")) {
        op.field(QStringLiteral("Minimo")).setValue(Value(0.0));
        if (exempt == QLatin1String("N")) screen_.setManualMinimumShown(true);
    } else {
        if (exempt == QLatin1String("S")) op.field(QStringLiteral("Minimo")).setValue(Value(0.0));
        screen_.setManualMinimumShown(false);
    }
}

bool EntryWorkflow::vehicleTypeChosen(const QString& code) {
    // The operation date must be set first. Without it nothing changes, and focus goes back to the
    // date.
    if (!screen_.operationDateShown()) {
        dm_.dialogs().message(kAtencion, QString::fromUtf8(kSinEsteDato),
                              ports::Dialogs::Buttons::Ok);
        screen_.focusInput(EntryScreen::Input::OperationDate);
        return false;
    }
    Table& op = *dm_.TOperaciones_temp;
    // A new type clears the year and both plate parts, whose captions depend on the type. An empty
    // code stores null, which hides the plate group.
    op.setValues({{QStringLiteral("Tipo_automotor"), code.isEmpty() ? Value() : Value(code)},
                  {QStringLiteral("Anio_fabricacion"), Value()}});
    setLabelsFor(code);
    op.setValues({{QStringLiteral("Col01"), Value()}, {QStringLiteral("Col02"), Value()}});
    screen_.setPlateGroupVisible(screen_.vehicleTypeShown());
    return true;
}

// Returns the code of the first missing datum in this order, or 0 when everything is there. Weight
// and brand count only for a vehicle activity whose field or group is showing. focusMissing reads
// the same codes.
int EntryWorkflow::Control_de_datos() const {
    const Table& op = *dm_.TOperaciones_temp;
    const bool vehicle = isVehicleAct();
    if (isNull(op, "Tipo_automotor")) return 1;
    if (isNull(op, "Codigo_actividad")) return 2;
    if (vehicle && isNull(op, "Anio_fabricacion")) return 3;
    if (vehicle && screen_.weightFieldVisible() && isNull(op, "Peso")) return 4;
    if (vehicle && screen_.brandModelGroupVisible() && isNull(op, "Cod_marca_modelo")) return 5;
    if (isNull(op, "Fecha_operacion")) return 8;
    if (isNull(op, "Base_imponible")) return 9;
    if (text(op, "Carga_Manual_look") == QLatin1String("S") && isNull(op, "Minimo")) return 10;
    if (isNull(op, "Porcentaje_transferencia")) return 12;
    return 0;
}

void EntryWorkflow::focusMissing(int item) {
    using Input = EntryScreen::Input;
    // Any code outside these cases, 0 included, leaves the focus where it is.
    switch (item) {
    case 1:
        screen_.focusInput(Input::VehicleType);
        break;
    case 2:
        screen_.focusInput(Input::Activity);
        break;
    case 3:
        screen_.focusInput(Input::Year);
        break;
    case 4:
        screen_.focusInput(Input::Weight);
        break;
    case 5:
        screen_.focusInput(Input::BrandModel);
        break;
    case 8:
        screen_.focusInput(Input::OperationDate);
        break;
    case 9:
        screen_.focusInput(Input::Amount);
        break;
    case 10:
        screen_.focusInput(Input::ManualMinimum);
        break;
    case 12:
        screen_.focusInput(Input::Percentage);
        break;
    default:
        break;
    }
}

// Divides the rounded calculated tax by the counted parties plus one, or plus two when divisible,
// then rounds to cents. Example: tax 300.00 and two parties gives 300.00/3 = 100.00, or 300.00/4 =
// 75.00 when divisible. With no parties the divisor is 1 or 2, never 0.
double EntryWorkflow::Impuesto_por_parte_estimado() const {
    const Table& op = *dm_.TOperaciones_temp;
    const long double tax =
        Redondear_centavos(op.field(QStringLiteral("Impuesto_sellosCalc")).asFloat());
    const long double n = partyCount();
    const bool divisible = text(op, "Divisible_look") == QLatin1String("S");
    return Redondear_centavos(tax / (divisible ? n + 2 : n + 1));
}

// A cancelled dialog drops the pending party row. An accepted one is posted if still editing, then
// flushed, and the amounts are recalculated.
bool EntryWorkflow::finishPartyDialog(bool ok) {
    Table& parties = *dm_.TIntervinientes_temp;
    if (!ok) {
        parties.cancel();
        return false;
    }
    if (parties.isEditing()) parties.post();
    parties.flush();
    rules_.recalculate();
    return true;
}

bool EntryWorkflow::insertParty(const PartyDialog& dialog) {
    // The operation must be complete before any party is added. A refusal moves focus to the first
    // missing datum.
    if (const int missing = Control_de_datos(); missing > 0) {
        dm_.dialogs().message(kAtencion, QString::fromUtf8(kDatosIncompletos),
                              ports::Dialogs::Buttons::Ok);
        focusMissing(missing);
        return false;
    }
    Table& op = *dm_.TOperaciones_temp;
    // The operation row is posted before the first party is appended, and only once per entry.
    if (Operacion_sin_grabar) {
        if (op.isEditing()) op.post();
        Operacion_sin_grabar = false;
    }
    Table& parties = *dm_.TIntervinientes_temp;
    parties.append();
    // The new party's share is estimated before the dialog opens, from the parties counted at that
    // moment.
    parties.field(QStringLiteral("Impuesto_x_parte"))
        .setValue(Value(Impuesto_por_parte_estimado()));
    bool changed = false;
    try {
        changed = finishPartyDialog(dialog());
    } catch (...) {
        parties.cancel();
        enablePartyButtons();
        throw;
    }
    enablePartyButtons();
    return changed;
}

bool EntryWorkflow::changeParty(const PartyDialog& dialog) {
    Table& parties = *dm_.TIntervinientes_temp;
    // With no parties there is nothing to change, so the method reports no change.
    if (parties.isEmpty()) return false;
    try {
        return finishPartyDialog(dialog());
    } catch (...) {
        parties.cancel();
        throw;
    }
}

bool EntryWorkflow::removeParty() {
    Table& parties = *dm_.TIntervinientes_temp;
    bool removed = false;
    // Removal needs a confirmation first. The buttons are reset whether or not a party was
    // removed.
    if (!parties.isEmpty() && dm_.dialogs().confirm(ports::Confirmation::Panel5)) {
        parties.remove();
        parties.flush();
        rules_.recalculate();
        removed = true;
    }
    enablePartyButtons();
    screen_.setInsertPartyEnabled(true);
    return removed;
}

EntryWorkflow::Outcome EntryWorkflow::accept(const ReceiptPrinter& printReceipt) {
    Table& op = *dm_.TOperaciones_temp;
    Table& parties = *dm_.TIntervinientes_temp;
    if (op.isEditing()) {
        op.post();
        Operacion_sin_grabar = false;
    }
    op.flush();
    // The party count is taken after the operation is flushed. withoutParty comes from
    // QControlo_intervinientes for the same id and must be 0 for the entry to be complete.
    const int n = partyCount();
    if (n > 0 && parties.isEditing()) parties.post();
    parties.flush();
    const Value id = op.field(QStringLiteral("Operacion_id")).value();
    const std::int64_t withoutParty =
        count(dm_.statements.QControlo_intervinientes, "P_OPERACION_ID", id, "CONTROL");

    const bool complete =
        !isNull(op, "Fecha_operacion") && !isNull(op, "Porcentaje_transferencia") &&
        !isNull(op, "Codigo_actividad") && !isNull(op, "Base_imponible") && withoutParty == 0 &&
        n != 0 && !(screen_.weightFieldVisible() && isNull(op, "Peso"));
    if (!complete) {
        dm_.dialogs().message(kAtencion, QString::fromUtf8(kOperacionIncompleta),
                              ports::Dialogs::Buttons::Ok);
        screen_.focusInput(EntryScreen::Input::OperationDate);
        return Outcome::Incomplete;
    }
    // An update that could not be computed leaves the interest out of the amounts: such an
    // operation would be committed, and its receipt printed, for less than it owes.
    if (!rules_.computationError().isEmpty()) {
        dm_.dialogs().message(
            kAtencion,
            QStringLiteral("No es posible Aceptar la Operación: no se pudo calcular la "
                           "actualización del impuesto (%1).\r\rVerifique las cotizaciones y "
                           "los coeficientes de actualización.")
                .arg(rules_.computationError()),
            ports::Dialogs::Buttons::Ok);
        return Outcome::Refused;
    }
    // From the receipt number to the commit the write lock is held: another entry (a second
    // program, the command line) waits, so the number printed is the number stored. One
    // committed meanwhile has taken this entry's number; this one takes the next.
    std::optional<store::Transaction> tx;
    try {
        tx.emplace(dm_.database().connection(store::Group::Agent));
        takeReceiptNumber(dm_);
        // The receipt comes out before anything is committed: a copy that fails commits
        // nothing and the entry stays for another try.
        if (!printReceipt()) {
            // Resetting the transaction without commit undoes the receipt number taken. The
            // refresh then rereads the row as stored.
            tx.reset();
            op.refresh();
            return Outcome::Refused;
        }
        // Validation is turned off for the commit. The catch below turns it back on when the
        // commit fails.
        dm_.Validacion_activa = false;
        committedId_ = commitScratchOperation(dm_, *tx, afterCommitWrite);
    } catch (...) {
        tx.reset();
        dm_.Validacion_activa = true;
        try {
            op.refresh(); // the number taken went with the rollback
        } catch (...) {   // the failure that stopped the commit is the one to report
        }
        throw;
    }
    // After a commit, close empties the scratch tables.
    Conservar_temporales = false;
    return Outcome::Committed;
}

void EntryWorkflow::emptyScratchTables() {
    {
        // Both deletes run in one transaction on the agent connection and commit together. The
        // tables are refreshed only after that transaction's scope has closed.
        store::Transaction tx(dm_.database().connection(store::Group::Agent));
        dm_.statements.QElimino_Intervinientes.execSql();
        dm_.statements.QElimino_Operaciones.execSql();
        tx.commit();
    }
    dm_.TIntervinientes_temp->refresh();
    dm_.TOperaciones_temp->refresh();
}

void EntryWorkflow::cancel() {
    Table& op = *dm_.TOperaciones_temp;
    Table& parties = *dm_.TIntervinientes_temp;
    bool emptied = false;
    // An operation still being inserted is cancelled and the scratch tables are emptied. Otherwise
    // only the pending edits are cancelled.
    if (op.state() == Table::State::Insert) {
        parties.cancel();
        op.cancel();
        emptyScratchTables();
        emptied = true;
    } else {
        parties.cancel();
        op.cancel();
    }
    parties.refresh();
    // With Conservar_temporales true, close returns at once. Here that happens when the tables
    // were just emptied or when no party is counted.
    Conservar_temporales = emptied || partyCount() == 0;
}

void EntryWorkflow::close() {
    if (Conservar_temporales) return;
    dm_.TIntervinientes_temp->cancel();
    dm_.TOperaciones_temp->cancel();
    emptyScratchTables();
}

} // namespace operations
