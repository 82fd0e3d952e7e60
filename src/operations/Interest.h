// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

namespace store {
class TDModulo;
}

namespace operations {

// What the update operations give back. On success `value` is the amount, `code` is 0 and
// `error` is empty. On failure `value` holds the negative code in place of the amount (as
// the callers have always read it), `code` holds the same number and `error` its text.
struct Amount {
    double value = 0.0;
    QString error;
    int code = 0;

    bool ok() const { return code == 0; }
    static Amount failure(int code, const QString& error) {
        return Amount{static_cast<double>(code), error, code};
    }
};

// Error codes of the update operations.
inline constexpr int kSinCoeficiente = -36;
inline constexpr int kVariosCoeficientes = -37;
inline constexpr int kImporteNegativo = -41;
// The destination currency has no quote (or a quote of 0) at the destination date, so the
// amount cannot be expressed in it.
inline constexpr int kSinCotizacion = -42;

// Whole days from `a` to `b`. Callers pass `b` on or after `a`.
int Dias_entre_fechas(const QDate& a, const QDate& b);

// Applies the convertibility coefficient of fecha_origen's month (when fecha_origen is before
// FECHA_HASTA_COEFICIENTE) and then the daily update rates in force from fecha_origen to
// fecha_destino, as simple interest. Fails with -36 or -37 when the month has no coefficient
// or more than one.
Amount Actualizar_por_indices(store::TDModulo& dm, double importe, const QDate& fecha_origen,
                              const QDate& fecha_destino);

// `importe`, owed in moneda_origen at fecha_origen, expressed in moneda_destino at
// fecha_destino: brought to the current currency with the origin quote, updated by indices
// when fecha_origen is before fecha_destino, and divided by the destination quote. Fails
// with -41 for a negative amount, with -42 when the destination currency has no quote, and
// passes on the failure of the update by indices.
Amount Convertir_moneda_actualizada(store::TDModulo& dm, const QString& moneda_origen,
                                    const QString& moneda_destino, const QDate& fecha_origen,
                                    double importe, const QDate& fecha_destino);

// The late surcharge on `impuesto`, not rounded. Callers pass fecha_actualizacion after
// fecha_caducidad.
double Calcular_recargo_mora(store::TDModulo& dm, const QDate& fecha_actualizacion,
                             const QDate& fecha_caducidad, double impuesto);

} // namespace operations
