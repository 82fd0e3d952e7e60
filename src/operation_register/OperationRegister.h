// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Value.h"

#include <QString>

#include <cstdint>

namespace store {
class TDModulo;
class Table;
} // namespace store

namespace operation_register {

// The filters that split the pending operations of the register into its two tabs, and the
// one that lists the operations still lacking their receipt or plate.
inline constexpr const char* kFiltroVigentes =
    " ANIO IS NULL AND ANTICIPO IS NULL AND ANULADO = 'N'";
inline constexpr const char* kFiltroAnuladas =
    " ANIO IS NULL AND ANTICIPO IS NULL AND ANULADO = 'S'";
inline constexpr const char* kFiltroIncompletas =
    "ANIO IS NULL AND ANTICIPO IS NULL AND ANULADO = 'N' AND (NUMERO_RECIBO IS NULL OR COL01 IS "
    "NULL OR COL02 IS NULL)";

inline constexpr const char* kCaption = "Atención";
inline constexpr const char* kYaAnulado = "El Comprobante Seleccionado ya se Encuentra Anulado.";
inline constexpr const char* kSoloNumeros =
    "Sólo debe Ingresar Números para el Dato Solicitado.\r\rVerificar.";
inline constexpr const char* kDiezDigitos =
    "El Número de Comprobante posee 10 Dígitos.\r\rVerifique.";
inline constexpr const char* kNoEncontrado =
    "El Números Recibo que desea Buscar no se Encuentra, o "
    "bien el mismo ya está Anulado.\r\rVerificar.";
inline constexpr const char* kAnularPrimera =
    "Se procederá a la Anulación Permanente del Comprobante.\r\r¿Está Seguro de Continuar?";
inline constexpr const char* kAnularSegunda = "Una vez Anulado el Comprobante NO Podrá Dejar sin "
                                              "Efecto la Anulación.\r\r¿Está Seguro de Continuar?";

// Puts `text` on the table as its filter, turned on, and reads the view afresh: rows written
// by statements or by the entry appear.
void applyFilter(store::Table& table, const QString& text);

// Shows one tab's operations: the annulled ones or those in force; the register of withheld
// parties is read again with them.
void showOperations(store::TDModulo& dm, bool annulled);

// Re-runs QCantAnulados: the pending operations not annulled, of every agent.
std::int64_t pendingCount(store::TDModulo& dm);
// Re-runs QTotales for the current agent; its total withheld (null without operations).
store::Value totalWithheld(store::TDModulo& dm);

enum class Search { Found, NotDigits, TooLong, NotFound };
// Looks a receipt number up among the operations the filter lets through, for the current
// agent. Up to ten digits are read as a 64-bit number, so every ten-digit number is searched.
// Found: the operations table stands on it. Otherwise it stands where it stood.
Search findReceipt(store::TDModulo& dm, const QString& text);
// The message of a failed search; empty for Found.
const char* searchMessage(Search result);

// True when the operation the table stands on is not in force ("Anulado" is not "N").
bool isAnnulled(const store::Table& operations);

// Annuls the operation the operations table stands on: "Anulado" becomes "S" and its receipt
// "Numero_recibo" empty, with the field rules off, in one transaction that is on disk when
// this returns. On failure nothing changed and the error reaches the caller.
void annul(store::TDModulo& dm);

// What the annulment screen shows of an operation, by the entry screen's own rules.
struct OperationShown {
    QString weightLabel, col01Label, col02Label;
    bool vehicleGroup = false; // GBporImpuesto
    bool plateGroup = false;   // GBpatente
    bool brandModel = false;   // GBMarcaModelo
    bool weight = false;       // LPeso and DBEPeso
};
OperationShown operationShown(const store::Table& operation, const store::TDModulo& dm,
                              int currentYear);

// The plate labels of a vehicle type: type "30" writes the number first.
void plateLabels(const QString& tipoAutomotor, QString& col01, QString& col02);

// Remembers the filter text of a table and puts it back later.
class RememberedFilter {
public:
    void remember(const store::Table& table);
    // Filter off, the remembered text, filter on, refresh: on afterwards even if it was off.
    void restore(store::Table& table) const;

private:
    QString text_;
};

} // namespace operation_register
