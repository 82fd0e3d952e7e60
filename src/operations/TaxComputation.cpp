// SPDX-License-Identifier: GPL-3.0-or-later
// The stamp-tax computation of the operation being entered and the copy of its results.
#include "operations/Interest.h"
#include "operations/OperationRules.h"
#include "operations/Rounding.h"
#include "store/TDModulo.h"

namespace operations {

namespace {

using store::Table;
using store::Value;

// The tax-by-weight table applies to these types whatever their age.
bool alwaysByWeight(const QString& tipo) {
    // The type code is compared as exact text; any code other than these three goes on to the age
    // test in the computation.
    return tipo == QLatin1String("30") || tipo == QLatin1String("41") ||
           tipo == QLatin1String("42");
}

// Widens to extended precision, so the computation's sums and products are worked in long double
// before a double holds the result for rounding.
long double ld(double x) {
    return static_cast<long double>(x);
}

double num(const Table& t, const char* field) {
    return t.field(QLatin1String(field)).asFloat();
}

bool isYes(const Table& t, const char* field) {
    // A flag counts as set only when its text is exactly "S".
    return t.field(QLatin1String(field)).asText() == QLatin1String("S");
}

void setNum(Table& t, const char* field, double value) {
    t.field(QLatin1String(field)).setValue(Value(value));
}

// The first row of a reference statement, opened anew with the given parameters.
store::Query& reopen(store::Query& q, std::initializer_list<std::pair<const char*, Value>> params) {
    // Closing before the parameters are set makes the new values take effect when the statement is
    // opened again; callers read the fields of its first row.
    q.close();
    for (const auto& [name, value] : params)
        q.setParam(QLatin1String(name), value);
    q.open();
    return q;
}

} // namespace

void OperationRules::recalculate() {
    Table& t = *dm_.TOperaciones_temp;
    // Does nothing while validation is off.
    if (!dm_.Validacion_activa) return;
    // Edit is asked for only from browse on a non-empty table, so there is a row to put in edit.
    if (entry_->isActive() && t.state() == Table::State::Browse && !t.isEmpty()) t.edit();
    t.recalculate();
}

// The order matters: the minimum is chosen by the vehicle, then the rate is applied to the base
// and completed up to that minimum, and only that completed tax feeds the party shares, the late
// amounts and the total. Example: base 1000 at 1.5 % gives 15.00; with a minimum of 20.00 the
// complement is 5.00 and the tax 20.00.
void OperationRules::TOperaciones_tempCalcFields(Table& t) {
    if (!dm_.Validacion_activa) return;
    // Cleared on each run, so computationError reports only this run's failure.
    computationError_.clear();
    // The exemption or manual minimum survives only when the valuation path returns early; the
    // no-year branch and the table path each replace it.
    double minimo = firstMinimum(t);
    const int year = dm_.clock().today().year();
    const Value anio = t.field(QStringLiteral("Anio_fabricacion")).value();
    const QString tipo = t.field(QStringLiteral("Tipo_automotor")).asText();
    // Without a manufacturing year, the activity's minimum is taken and all vehicle controls are
    // hidden.
    if (anio.isNull()) {
        minimo = num(t, "Minimo_look");
        entry_->setBrandModelGroupVisible(false);
        entry_->setWeightLabelVisible(false);
        entry_->setWeightFieldVisible(false);
    } else if (!alwaysByWeight(tipo) &&
               anio.asInt() >= year - dm_.parametros.CANT_ANIO_POR_AVALUO) {
        minimo = valuationPathMinimum(t, minimo);
    } else {
        minimo = tablePathMinimum(t);
    }
    setNum(t, "Minimo_calc", minimo);

    const double alicuota = num(t, "Alicuota_look");
    // The product is held in a double before rounding: base 505 at 1.5 gives 7.58.
    const double product = ld(num(t, "Base_imponible")) * (ld(alicuota) / 100);
    double tax = Redondear_centavos(product);
    setNum(t, "Alicuota_calc", alicuota);
    const double shortfall = ld(minimo) - ld(tax);
    // A tax already at or above the minimum gets a zero complement.
    const double complemento = shortfall > 0 ? Redondear_centavos(shortfall) : 0.0;
    setNum(t, "Comple_min_Calc", complemento);
    const double completed = ld(complemento) + ld(tax);
    tax = Redondear_centavos(completed);
    setNum(t, "Impuesto_sellosCalc", tax);

    distributeShares(t, tax);
    lateAmounts(t, tax);
    // The interest and tax are added first, then the surcharge, and the sum is rounded once more.
    const double total = ld(num(t, "Rec_x_mora_calc")) + (ld(num(t, "Interes_calc")) + ld(tax));
    setNum(t, "Total_retenido", Redondear_centavos(total));
}

// The minimum before the vehicle is considered: the typed one for activities with a manual
// minimum, the activity's otherwise, and none for an agent exempt from it.
double OperationRules::firstMinimum(const Table& t) const {
    // A closed agents table counts as not exempt.
    const bool exento = dm_.TAgentes->isOpen() && isYes(*dm_.TAgentes, "Exento_de_minimo");
    if (exento) return 0.0;
    return isYes(t, "Carga_Manual_look") ? num(t, "Minimo") : num(t, "Minimo_look");
}

// Older vehicles and the types taxed by weight: the transferred share of the table's tax,
// at least the activity's minimum.
double OperationRules::tablePathMinimum(Table& t) {
    // The table path shows the weight controls and hides the brand-model group.
    entry_->setBrandModelGroupVisible(false);
    entry_->setWeightLabelVisible(true);
    entry_->setWeightFieldVisible(true);
    const double peso = num(t, "Peso");
    store::Query& q = reopen(dm_.statements.QImpuesto_x_tabla,
                             {{"P_TABLA", t.field(QStringLiteral("tablalook")).value()},
                              {"P_ANIO_FAB", t.field(QStringLiteral("Anio_fabricacion")).value()},
                              {"P_PESO", Value(peso)}});
    double minimo = 0.0;
    // With no table row, the share stays 0, so the activity's minimum is returned. With 50 %
    // transferred, the share is half of the table tax times the legal-minimum parameter, rounded
    // to cents.
    if (!q.isEmpty()) {
        const long double impuesto = ld(q.value(QStringLiteral("impuesto")).asFloat());
        const double share = (ld(num(t, "Porcentaje_transferencia")) / 100) *
                             (impuesto * ld(dm_.parametros.PORCENTAJE_MINIMO_LEGAL));
        minimo = Redondear_centavos(share);
    }
    const double look = num(t, "Minimo_look");
    return look > minimo ? look : minimo;
}

// Recent vehicles: the rate applied to the larger of the declared amount and the transferred
// share of the fiscal valuation, at least the activity's minimum.
double OperationRules::valuationPathMinimum(Table& t, double minimo) {
    entry_->setWeightLabelVisible(false);
    entry_->setWeightFieldVisible(false);
    const QString code = t.field(QStringLiteral("Cod_marca_modelo")).asText();
    // On the first run with an empty code, the group is only made visible and the incoming minimum
    // is returned. Later runs with the group visible do query with the empty code.
    if (!entry_->brandModelGroupVisible() && code.isEmpty()) {
        entry_->setBrandModelGroupVisible(true);
        return minimo;
    }
    // The code splits at its first dash: "AB-CD-EF" gives brand "AB" and model "CD-EF"; with no
    // dash, the brand is empty and the whole code is the model.
    const qsizetype dash = code.indexOf(QLatin1Char('-'));
    t.field(QStringLiteral("Marca_calc")).setValue(Value(dash < 0 ? QString() : code.left(dash)));
    t.field(QStringLiteral("Modelo_calc")).setValue(Value(dash < 0 ? code : code.mid(dash + 1)));

    store::Query& q = reopen(dm_.statements.QImpuesto_x_avaluo,
                             {{"P_MARCA_MODELO", Value(code)},
                              {"P_ANIO_FAB", t.field(QStringLiteral("Anio_fabricacion")).value()},
                              {"P_ANIO_AVALUO", Value(std::int64_t(dm_.clock().today().year()))}});
    // Reset first, so a missing valuation leaves no amount from an earlier run.
    setNum(t, "Impu_x_Avaluo_Calc", 0.0);
    const long double alicuota = ld(num(t, "Alicuota_look"));
    const long double base = ld(num(t, "Base_imponible"));
    // A count below one means there is no valuation. The notice is shown once while
    // Aviso_avaluo_pendiente is set, and only for a non-empty code.
    if (q.value(QStringLiteral("CANTIDAD")).asInt() < 1) {
        if (!code.isEmpty() && dm_.Aviso_avaluo_pendiente) {
            dm_.dialogs().message(
                QStringLiteral("Atención"),
                QStringLiteral("No se posee Avaluo para esa Marca, Modelo y Año de Fabricación."),
                ports::Dialogs::Buttons::Ok);
            dm_.Aviso_avaluo_pendiente = false;
        }
        // Base 1000 at 1.5 gives 15.00.
        const double onAmount = (alicuota * base) / 100;
        minimo = Redondear_centavos(onAmount);
    } else {
        const double valor = q.value(QStringLiteral("valor")).asFloat();
        setNum(t, "Impu_x_Avaluo_Calc", valor);
        // A valuation of 4000 with 50 % transferred gives 2000, which is larger than a base of
        // 1000, so the minimum is 1.5 % of 2000, that is 30.00.
        const long double share = (ld(num(t, "Porcentaje_transferencia")) * ld(valor)) / 100;
        const double onLarger = (alicuota * (share > base ? share : base)) / 100;
        minimo = Redondear_centavos(onLarger);
    }
    const double look = num(t, "Minimo_look");
    if (look > minimo) minimo = look;
    entry_->setBrandModelGroupVisible(true);
    return minimo;
}

// Each party's share, written to the party rows of the operation as well.
void OperationRules::distributeShares(Table& t, double tax) {
    const Value id = t.field(QStringLiteral("Operacion_id")).value();
    store::Query& q = reopen(dm_.statements.QIntervinientes, {{"P_operacion_id", id}});
    const std::int64_t n = q.value(QStringLiteral("Cantidad")).asInt();
    // A divisible act leaves one share with the agent.
    const std::int64_t shares = isYes(t, "Divisible_look") ? n + 1 : n;
    double share = 0.0;
    // With no shares, the share is left at 0 and nothing is divided.
    if (shares > 0) {
        const double quotient = ld(tax) / static_cast<long double>(shares);
        share = Redondear_centavos(quotient);
    }
    setNum(t, "Impuesto_x_parteCalc", share);
    // Each run writes the share into the party rows of this operation id.
    store::Query& update = dm_.statements.QUpdate_Imp_x_parte;
    update.setParam(QStringLiteral("p_impuesto"), Value(share));
    update.setParam(QStringLiteral("p_operacion_id"), id);
    update.execSql();
}

// Update interest and late surcharge when the tax is paid after its due date.
void OperationRules::lateAmounts(Table& t, double tax) {
    // Zeroed first, so every early return leaves no interest and no surcharge.
    setNum(t, "Interes_calc", 0.0);
    setNum(t, "Rec_x_mora_calc", 0.0);
    const QDate due = t.field(QStringLiteral("Fecha_caducidad")).asDate();
    const QDate update = t.field(QStringLiteral("Fecha_actualizacion")).asDate();
    // Amounts are charged only for a positive tax with both dates valid and an update date
    // strictly after the due date.
    if (!(tax > 0) || !due.isValid() || !update.isValid() || !(update > due)) return;
    const auto currencyAt = [this](const QDate& date) {
        return reopen(dm_.statements.QMoneda_Vto, {{"P_fecha", Value(date)}})
            .value(QStringLiteral("moneda"))
            .asText();
    };
    const QString atUpdate = currencyAt(update);
    const QString atDue = currencyAt(due);
    // The factor is what one unit at the due date is worth at the update date; with a factor of
    // 1.1, a tax of 20.00 earns 2.00 of interest.
    const Amount c = Convertir_moneda_actualizada(dm_, atDue, atUpdate, due, 1.0, update);
    if (c.ok()) {
        const double interest = ld(tax) * ld(c.value) - ld(tax);
        setNum(t, "Interes_calc", Redondear_centavos(interest));
    } else {
        // On failure the interest stays 0 and the error is kept, but the surcharge is still
        // computed.
        computationError_ = c.error;
    }
    const double surcharge = Calcular_recargo_mora(dm_, update, due, tax);
    setNum(t, "Rec_x_mora_calc", Redondear_centavos(surcharge));
}

void OperationRules::TOperaciones_tempBeforePost(Table& t) {
    // While validation is off, the stored amounts are left as they are.
    if (!dm_.Validacion_activa) return;
    // Every result is read before any is stored, and the row is recalculated once at the end.
    const std::pair<const char*, const char*> numbers[] = {
        {"Alicuota", "Alicuota_calc"},
        {"Impuesto_sellos", "Impuesto_sellosCalc"},
        {"Total_impuesto_retenido", "Total_retenido"},
        {"Minimo", "Minimo_calc"},
        {"Complemento_minimo", "Comple_min_Calc"},
        {"Impuesto_x_parte", "Impuesto_x_parteCalc"},
        {"Intereses", "Interes_calc"},
        {"Recargo_x_mora", "Rec_x_mora_calc"},
        {"Impuesto_x_Avaluo", "Impu_x_Avaluo_Calc"}};
    const std::pair<const char*, const char*> texts[] = {
        {"Marca", "Marca_calc"}, {"Modelo", "Modelo_calc"}, {"Desc_actividad", "Actividad_look"}};
    std::vector<std::pair<QString, Value>> results;
    for (const auto& [stored, calc] : numbers)
        results.emplace_back(QLatin1String(stored), Value(num(t, calc)));
    for (const auto& [stored, calc] : texts)
        results.emplace_back(QLatin1String(stored), Value(t.field(QLatin1String(calc)).asText()));
    t.setValues(results);
}

} // namespace operations
