// SPDX-License-Identifier: GPL-3.0-or-later
// Field rules of the operation being entered and of the committed operations.
#include "operations/OperationRules.h"

#include "operations/CharClasses.h"
#include "store/TDModulo.h"

#include <tuple>

namespace operations {

// This is the notice shown when posting or editing the scratch operation hits a key violation.
const char* const kOperacionRepetida =
    "Ya existe en la Base de Datos una Operación con la misma clave.\r\rVerifique.";

namespace {

using store::Field;
using store::Table;
using store::Value;

// The function-local static is built on first use. It is then shared by every OperationRules that
// has no entry screen attached.
EntryViewState& noScreen() {
    // Rules installed before the entry screen exists drive this stand-in, so every rule can
    // rely on a view.
    static EntryViewState state;
    return state;
}

} // namespace

OperationRules::OperationRules(store::TDModulo& dm) : dm_(dm), entry_(&noScreen()) {
    attach();
}

void OperationRules::detachEntryView(const EntryView* view) {
    // A view that is not the attached one detaches nothing, so an old screen closing late cannot
    // drop a newer one.
    if (entry_ == view) entry_ = &noScreen();
}

void OperationRules::attach() {
    Table& temp = *dm_.TOperaciones_temp;
    Table& ops = *dm_.TOperaciones;
    // Each handler captures `this`, so the table calls back into this object for as long as the
    // handlers stay installed.
    temp.onCalcFields = [this](Table& t) { TOperaciones_tempCalcFields(t); };
    temp.beforePost = [this](Table& t) { TOperaciones_tempBeforePost(t); };
    temp.onNewRecord = [this](Table& t) { TOperaciones_tempNewRecord(t); };
    temp.afterPost = [this](Table& t) { TOperaciones_tempAfterPost(t); };
    temp.afterDelete = [this](Table& t) { TOperaciones_tempAfterDelete(t); };
    temp.afterScroll = [this](Table& t) { TOperaciones_tempAfterScroll(t); };
    temp.onPostError = [this](Table& t, const store::EngineError& e) {
        TOperaciones_tempPostError(t, e);
    };
    temp.onEditError = [this](Table& t, const store::EngineError& e) {
        TOperaciones_tempEditError(t, e);
    };
    using Rule = void (OperationRules::*)(Field&, const Value&);
    // Each entry names a table, a field and a member rule. The loop wraps each one in a lambda
    // that keeps the member pointer by value.
    const std::tuple<Table*, const char*, Rule> validations[] = {
        {&temp, "Fecha_operacion", &OperationRules::TOperaciones_tempFecha_operacionValidate},
        {&temp, "Numero_recibo", &OperationRules::TOperaciones_tempNumero_reciboValidate},
        {&temp, "Anio_fabricacion", &OperationRules::TOperaciones_tempAnio_fabricacionValidate},
        {&temp, "Porcentaje_transferencia",
         &OperationRules::TOperaciones_tempPorcentaje_transferenciaValidate},
        {&temp, "Col01", &OperationRules::TOperaciones_tempCol01Validate},
        {&temp, "Col02", &OperationRules::TOperaciones_tempCol02Validate},
        {&ops, "Numero_recibo", &OperationRules::TOperacionesNumero_reciboValidate},
        {&ops, "Col01", &OperationRules::TOperacionesCol01Validate},
        {&ops, "Col02", &OperationRules::TOperacionesCol02Validate}};
    for (const auto& [table, field, rule] : validations)
        table->field(QLatin1String(field)).onValidate = [this, rule](Field& f, const Value& v) {
            (this->*rule)(f, v);
        };
}

void OperationRules::startNewOperation() {
    // Both flags are set before the append, so the new-record event and the validations that
    // follow already see them.
    dm_.Validacion_activa = true;
    dm_.Aviso_avaluo_pendiente = true;
    dm_.TOperaciones_temp->append();
}

void OperationRules::refuse(const QString& text) const {
    // The thrown Abort means nothing after a refuse call runs. The validations rely on this to
    // stop at the first refusal, with the value not assigned.
    dm_.dialogs().message(QStringLiteral("Atención"), text, ports::Dialogs::Buttons::Ok);
    throw store::Abort{};
}

// ---- R1: operation date ----------------------------------------------------------------

void OperationRules::TOperaciones_tempFecha_operacionValidate(Field& f, const Value& v) {
    Table& t = f.table();
    if (v.isNull()) refuse(QStringLiteral("No es posible seguir con la Operación sin este Dato."));
    const QDate date = v.asDate();
    const QDate today = t.field(QStringLiteral("Fecha_actualizacion")).asDate();
    // A date later than the update date is refused only when that date is valid. Otherwise any
    // date passes this check.
    if (today.isValid() && today < date)
        refuse(QStringLiteral("La Fecha Ingresada no puede ser mayor a la Fecha de Hoy, Revise."));

    // Only the activities in force in the operation's month are offered.
    const QString period = QString::number(date.year() * 100 + date.month());
    Table& activities = *dm_.TActividades;
    // The filter is switched off before it is replaced and on again after, then the table is
    // refreshed so the offered activities change at once.
    activities.setFiltered(false);
    activities.setFilter(QStringLiteral(" PERIODO_DESDE <= ") + period +
                         QStringLiteral(" AND ((PERIODO_HASTA IS NULL) OR (PERIODO_HASTA IS NOT "
                                        "NULL AND PERIODO_HASTA >= ") +
                         period + QStringLiteral("))"));
    activities.setFiltered(true);
    activities.refresh();

    entry_->setOperationGroupEnabled(true);
    entry_->setUpdateDateEnabled(true);
    // The expiry date is the operation date shifted by CORRIMIENTO_VENCIMIENTO days.
    t.field(QStringLiteral("Fecha_caducidad"))
        .setValue(Value(date.addDays(dm_.parametros.CORRIMIENTO_VENCIMIENTO)));
    // A new date restarts the entry of the operation's data.
    for (const char* name : {"Tipo_automotor", "Codigo_actividad", "Anio_fabricacion", "Peso",
                             "Cod_marca_modelo", "Col01", "Col02", "Base_imponible"})
        t.field(QLatin1String(name)).clear();
    entry_->setWeightFieldVisible(false);
    entry_->setBrandModelGroupVisible(false);
    entry_->setPlateGroupVisible(false);
}

// ---- R2: receipt number ------------------------------------------------------------------

void OperationRules::checkReceiptNumber(const Value& v) const {
    const QString number = v.asText();
    // The checks run in order: digits only, then at least 10 characters, then not already on file.
    // The query is reached only by a well-formed number.
    if (!Solo_digitos(number))
        refuse(QStringLiteral("En el Dato Solicitado sólo deben ir Números.\r\rVerifique."));
    if (number.size() < 10)
        refuse(
            QStringLiteral("En el Dato Solicitado Debe Tener al menos 10 dígitos.\r\rVerifique."));
    store::Query& q = dm_.statements.QExisteRecibo;
    q.close();
    q.setParam(QStringLiteral("P_NRO_RECIBO"), Value(number));
    q.open();
    if (q.value(QStringLiteral("cantidad")).asInt() > 0)
        refuse(QStringLiteral(
            "El N° de Recibo Ingresado ya Existe en la Base de Datos.\r\rVerifique."));
}

void OperationRules::TOperaciones_tempNumero_reciboValidate(Field& f, const Value& v) {
    // With validation off, any number is accepted and the focus stays where it is.
    if (!dm_.Validacion_activa) return;
    checkReceiptNumber(v);
    // The focus moves to the vehicle type only when the operation group is enabled and a date is
    // already there.
    if (entry_->operationGroupEnabled() &&
        !f.table().field(QStringLiteral("Fecha_operacion")).isNull())
        entry_->focusVehicleType();
}

void OperationRules::TOperacionesNumero_reciboValidate(Field&, const Value& v) {
    if (dm_.Validacion_activa) checkReceiptNumber(v);
}

// ---- R3: plate halves --------------------------------------------------------------------

void OperationRules::checkPlateHalf(const Field& f, const Value& v, bool firstHalf) const {
    const bool motorcycle =
        f.table().field(QStringLiteral("Tipo_automotor")).asText() == QLatin1String("30");
    // Type "30" plates start with the number; every other plate starts with the letters.
    const bool digits = firstHalf == motorcycle;
    const QString text = v.asText();
    if (digits && !Solo_digitos(text))
        refuse(QStringLiteral("Sólo debe Ingresar Números para este dato."));
    if (!digits && !Solo_letras(text))
        refuse(QStringLiteral("Sólo debe Ingresar Letras para este dato."));
}

void OperationRules::TOperaciones_tempCol01Validate(Field& f, const Value& v) {
    checkPlateHalf(f, v, true);
}

void OperationRules::TOperaciones_tempCol02Validate(Field& f, const Value& v) {
    checkPlateHalf(f, v, false);
}

// The committed operations' plate, completed later, follows the same rule.
void OperationRules::TOperacionesCol01Validate(Field& f, const Value& v) {
    checkPlateHalf(f, v, true);
}

void OperationRules::TOperacionesCol02Validate(Field& f, const Value& v) {
    checkPlateHalf(f, v, false);
}

// ---- R4: year of manufacture -------------------------------------------------------------

void OperationRules::TOperaciones_tempAnio_fabricacionValidate(Field& f, const Value& v) {
    // An empty year is accepted with no change to the screen or the row.
    if (v.isNull()) return;
    Table& t = f.table();
    const std::int64_t anio = v.asInt();
    const int year = dm_.clock().today().year();
    // No valuations exist for years still to come.
    if (anio > year)
        refuse(QStringLiteral("No es posible Colocar como año de Fabricación un año posterior al "
                              "actual\rYa que no se poseen avaluos de automotores para esos "
                              "Años.\r\rVerifique."));
    // With the current year Y, a year below Y − CANT_ANIO_LIQUIDABLES hides the brand/model and
    // weight inputs and clears the weight and the taxable base.
    if (anio < year - dm_.parametros.CANT_ANIO_LIQUIDABLES) {
        entry_->setBrandModelGroupVisible(false);
        entry_->setWeightLabelVisible(false);
        entry_->setWeightFieldVisible(false);
        t.field(QStringLiteral("Peso")).clear();
        t.field(QStringLiteral("Base_imponible")).clear();
    }
    const QString tipo = t.field(QStringLiteral("Tipo_automotor")).asText();
    const bool byWeight =
        tipo == QLatin1String("30") || tipo == QLatin1String("41") || tipo == QLatin1String("42");
    // A type other than "30", "41" or "42", whose year is no more than CANT_ANIO_POR_AVALUO before
    // Y, is entered by brand and model. Every other case is entered by weight. Both branches clear
    // the weight before showing their input.
    if (!byWeight && anio >= year - dm_.parametros.CANT_ANIO_POR_AVALUO) {
        entry_->setWeightLabelVisible(false);
        entry_->setWeightFieldVisible(false);
        t.field(QStringLiteral("Peso")).clear();
        entry_->setBrandModelGroupVisible(true);
        t.field(QStringLiteral("Cod_marca_modelo")).clear();
        entry_->focusBrandModel();
    } else {
        entry_->setBrandModelGroupVisible(false);
        t.field(QStringLiteral("Peso")).clear();
        entry_->setWeightLabelVisible(true);
        entry_->setWeightFieldVisible(true);
        entry_->focusWeight();
    }
    // Allowed only now: the clearings above recompute the row with the year it had, and a
    // missing valuation for that old combination is no news to the user.
    dm_.Aviso_avaluo_pendiente = true;
    entry_->redrawBrandModelSelector();
}

// ---- R5: percentage transferred ----------------------------------------------------------

void OperationRules::TOperaciones_tempPorcentaje_transferenciaValidate(Field&, const Value& v) {
    const double p = v.asFloat();
    // Both ends are allowed, so 0 and 100 pass while 100.01 is refused.
    if (p < 0 || p > 100)
        refuse(QStringLiteral("La Información solicitada es un porcentaje,\rpor lo tanto su valor "
                              "debe estar entre 0.00 y 100.00\r\rVerifique."));
}

// ---- R6 to R9: row events ----------------------------------------------------------------

void OperationRules::TOperaciones_tempNewRecord(Table& t) {
    store::Query& q = dm_.statements.Qnext_comprobante;
    q.close();
    q.open();
    // The receipt shown is one past the highest committed number, so 57 gives 58. When the query
    // returns no row it is 0, which takeReceiptNumber later renumbers to 1.
    const std::int64_t next = q.isEmpty() ? 0 : q.value(QStringLiteral("nuevo_compro")).asInt() + 1;
    t.field(QStringLiteral("Numero_comprobante")).setValue(Value(next));
    // These three amounts start at zero, and the update date starts at the clock's today.
    for (const char* name : {"Minimo", "Intereses", "Recargo_x_mora"})
        t.field(QLatin1String(name)).setValue(Value(0.0));
    t.field(QStringLiteral("Fecha_actualizacion")).setValue(Value(dm_.clock().today()));
}

void OperationRules::TOperaciones_tempAfterPost(Table&) {
    refreshTotals();
}

void OperationRules::TOperaciones_tempAfterDelete(Table&) {
    refreshTotals();
}

void OperationRules::refreshTotals() {
    store::Query& q = dm_.statements.QTotales;
    q.close();
    // The totals are re-queried for the current agent. When TAgentes is not open, the parameter is
    // a null value.
    const Value agent =
        dm_.TAgentes->isOpen() ? dm_.TAgentes->field(QStringLiteral("Agente_id")).value() : Value();
    q.setParam(QStringLiteral("P_Agente_id"), agent);
    q.open();
}

void OperationRules::TOperaciones_tempAfterScroll(Table& t) {
    // There may be no register to notify. When there is one, its operation buttons are enabled
    // only while the scratch table has rows.
    if (register_) register_->setOperationButtonsEnabled(!t.isEmpty());
}

// A key violation abandons the post with a notice of our own; any other error goes on to the
// engine's report.
void OperationRules::TOperaciones_tempPostError(Table&, const store::EngineError& e) {
    // A key violation is refused with its own notice, which throws Abort. Any other code returns,
    // and the engine's report goes on.
    if (e.code() == store::EngineError::KeyViolation) refuse(QString::fromUtf8(kOperacionRepetida));
}

void OperationRules::TOperaciones_tempEditError(Table& t, const store::EngineError& e) {
    // An edit that fails is handled exactly as a failed post.
    TOperaciones_tempPostError(t, e);
}

} // namespace operations
