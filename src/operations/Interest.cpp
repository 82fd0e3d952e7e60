// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/Interest.h"

#include "store/TDModulo.h"

namespace operations {

namespace {

// The "cotizacion" of the quote row of `moneda` in force at `fecha`; 0 when there is none.
long double quoteInForce(store::TDModulo& dm, const QString& moneda, const QDate& fecha) {
    // The query object lives in dm.statements and is shared with other callers, so it is closed
    // before its parameters are rebound and reopened. The value is read from the row the query
    // stands on after opening. The same pattern repeats in currencyAt and quoteOf.
    store::Query& q = dm.statements.QConvertir_moneda_vig;
    q.close();
    q.setParam("P_moneda_origen", store::Value(moneda));
    q.setParam("P_fecha_origen", store::Value(fecha));
    q.open();
    return q.value("cotizacion").asFloat();
}

// The currency in force at `fecha`; empty when no quote row starts on or before it.
QString currencyAt(store::TDModulo& dm, const QDate& fecha) {
    store::Query& q = dm.statements.QMoneda_Vto;
    q.close();
    q.setParam("P_fecha", store::Value(fecha));
    q.open();
    return q.value("moneda").asText();
}

// The first "cotizacion" found for `moneda`; 0 when there is none.
long double quoteOf(store::TDModulo& dm, const QString& moneda) {
    store::Query& q = dm.statements.QCotizacion_moneda;
    q.close();
    q.setParam("P_moneda", store::Value(moneda));
    q.open();
    return q.value("cotizacion").asFloat();
}

// The surcharge factor grows in steps with the days late.
long double Factor_recargo_mora(int dias) {
    // The steps for days late: 29 gives 0.15, 30 through 60 give 0.35, 61 through 90 give 0.65,
    // and 91 or more give 1.0. Zero or a negative count falls in the first step.
    if (dias < 30) return 0.15L;
    if (dias <= 60) return 0.35L;
    if (dias <= 90) return 0.65L;
    return 1.0L;
}

} // namespace

int Dias_entre_fechas(const QDate& a, const QDate& b) {
    // daysTo is negative when `b` comes before `a`. The 64-bit count is narrowed to int.
    return static_cast<int>(a.daysTo(b));
}

Amount Actualizar_por_indices(store::TDModulo& dm, double importe, const QDate& fecha_origen,
                              const QDate& fecha_destino) {
    double amount = importe;

    // The coefficient applies only to origins strictly before FECHA_HASTA_COEFICIENTE. Its month
    // is looked up by the month's first day, so any day of the month finds the same row.
    if (fecha_origen < dm.parametros.FECHA_HASTA_COEFICIENTE) {
        store::Query& q = dm.statements.QLeyConvertibilidad;
        q.close();
        q.setParam("P_MES", store::Value(QDate(fecha_origen.year(), fecha_origen.month(), 1)));
        q.open();
        // Exactly one coefficient row is accepted. The two checks below report an empty month and
        // a duplicated one apart.
        if (q.isEmpty())
            return Amount::failure(kSinCoeficiente,
                                   QStringLiteral("SIN COEFICIENTE DE CONVERTIBILIDAD"));
        if (q.recordCount() > 1)
            return Amount::failure(kVariosCoeficientes,
                                   QStringLiteral("VARIOS COEFICIENTE DE CONVERTIBILIDAD"));
        amount = static_cast<long double>(q.value("valor").asFloat()) * amount;
    }

    // Simple interest at a daily percentage that changes on each row's start date, counted
    // from fecha_origen (the first row is the rate already in force then).
    store::Query& q = dm.statements.QCursor_indices;
    q.close();
    q.setParam("P_fecha_ori", store::Value(fecha_origen));
    q.setParam("P_fecha_des", store::Value(fecha_destino));
    q.open();
    // With no rate rows in the span, the amount comes back as it stands, with the coefficient
    // already applied when there was one.
    if (q.isEmpty()) return Amount{amount, {}, 0};

    double accumulated = 0.0; // percent x days
    QDate previous = fecha_origen;
    double rate = q.value("valor").asFloat();
    // The first row's rate is taken before the loop, so the loop starts by stepping past it. Each
    // later row closes the span since `previous` at its own start date. For example, take rates
    // 0.1, then 0.2 from day 11, over 20 days from day 1. That gives 10×0.1 + 10×0.2 = 3
    // percent-days, and the amount is multiplied by 1.03.
    for (q.next(); !q.eof(); q.next()) {
        const QDate desde = q.value("fecha_desde").asDate();
        accumulated = accumulated + static_cast<long double>(Dias_entre_fechas(previous, desde)) *
                                        static_cast<long double>(rate);
        previous = desde;
        rate = q.value("valor").asFloat();
    }
    accumulated =
        accumulated + static_cast<long double>(Dias_entre_fechas(previous, fecha_destino)) *
                          static_cast<long double>(rate);
    const long double a = amount;
    // The accumulated percent-days divided by 100 give the fraction added to the amount.
    amount = a + (static_cast<long double>(accumulated) / 100.0L) * a;
    return Amount{amount, {}, 0};
}

Amount Convertir_moneda_actualizada(store::TDModulo& dm, const QString& moneda_origen,
                                    const QString& moneda_destino, const QDate& fecha_origen,
                                    double importe, const QDate& fecha_destino) {
    // A negative amount is refused before any query runs.
    if (importe < 0) return Amount::failure(kImporteNegativo, QStringLiteral("IMPORTE NEGATIVO."));

    const QString& vigente = dm.parametros.MONEDA_VIGENTE;
    double x = importe;
    if (moneda_origen != vigente)
        x = static_cast<long double>(importe) * quoteInForce(dm, moneda_origen, fecha_origen);

    double y = x;
    // When the origin date equals or follows the destination date, the update is skipped and the
    // amount passes through unchanged.
    if (fecha_origen < fecha_destino) {
        const Amount updated = Actualizar_por_indices(dm, x, fecha_origen, fecha_destino);
        // A failed update is returned as it came, with its negative code in `value`.
        if (!updated.ok()) return updated;
        y = updated.value;
    }

    if (moneda_destino != vigente) {
        const long double quote = quoteInForce(dm, moneda_destino, fecha_destino);
        // This check runs before the division below, so a zero quote never becomes a divisor.
        if (quote == 0)
            return Amount::failure(kSinCotizacion,
                                   QStringLiteral("NO EXISTE COTIZACIÓN DE LA MONEDA %1 AL %2.")
                                       .arg(moneda_destino.trimmed(),
                                            fecha_destino.toString(QStringLiteral("dd/MM/yyyy"))));
        y = (1.0L / quote) * static_cast<long double>(y);
    }
    return Amount{y, {}, 0};
}

double Calcular_recargo_mora(store::TDModulo& dm, const QDate& fecha_actualizacion,
                             const QDate& fecha_caducidad, double impuesto) {
    const QString monedaA = currencyAt(dm, fecha_actualizacion);
    const QString monedaB = currencyAt(dm, fecha_caducidad);
    const long double quoteB = quoteOf(dm, monedaB);
    const long double quoteA = quoteOf(dm, monedaA);
    // The count is positive when the update date follows the expiry date. It picks the factor's
    // step.
    const int dias = Dias_entre_fechas(fecha_caducidad, fecha_actualizacion);
    // For example, 45 days late gives a factor of 0.35. With both quotes at 1 and an impuesto of
    // 100, the result is 35.
    return ((Factor_recargo_mora(dias) * quoteB) * static_cast<long double>(impuesto)) * quoteA;
}

} // namespace operations
