// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/RuleSet.h"

#include <QString>

#include <vector>

namespace store {
class Query;
class TDModulo;
class Table;
class Value;
} // namespace store

namespace declarations {

// The screens that creating a declaration opens. The declarations screen implements it with
// the new-declaration dialog and the screen of the operations register that completes
// pending operations; `tramvel-admin declarar` without screens.
class DeclarationScreens {
public:
    virtual ~DeclarationScreens() = default;
    // Completes the receipt numbers and plates of pending operations, modally.
    virtual void completePendingOperations() = 0;
    // Shows the new-declaration dialog over the row being inserted; true when accepted.
    virtual bool acceptNewDeclaration() = 0;
};

inline constexpr int kFirstYear = 2006;

// Messages of the declaration rules, as the user reads them.
namespace text {
inline constexpr const char* kCaption = "Atención";
inline constexpr const char* kIncompleteOperations =
    "No es Posible generar la Declaración si posee Operaciones sin\rNúmero de Recibo y/o "
    "Patentes.\r\r¿Desea Completar dicha Información?";
inline constexpr const char* kNoOperations =
    "No es posible Generar Declaraciones sin Operaciones Generadas.";
inline constexpr const char* kYearTooEarly =
    "No es posible Declarar Operaciones con Años menores a 2006\rYa que no se poseen avaluos de "
    "automotores para esos Años.\r\rVerifique.";
inline constexpr const char* kYearTooLate =
    "No es posible Declarar Operaciones con Años Posteriores al año en curso\rYa que no se "
    "poseen avaluos de automotores para esos Años.\r\rVerifique.";
inline constexpr const char* kIncompleteDialog = "Datos del Anticipo están Incompletos, Revise.";
inline constexpr const char* kNoMovements =
    "No es Posible Generar una Declaración sin Movimientos.";
} // namespace text

// The five totals of a declaration as it stores them.
struct DeclarationTotals {
    double base = 0;      // "Total_sujeto_retencion"
    double sellos = 0;    // "Total_Impuesto_sellos"
    double intereses = 0; // "Total_intereses"
    double recargo = 0;   // "Total_recargo_x_mora"
    double retenido = 0;  // "Total_retenido"
};

// The totals a declaration stores for the current row of `sums`, a statement with the sums
// of QTotales ("Total_Base_Imponible", "Total_I_Sellos", "total_I_Retenido",
// "Total_Intereses", "Total_recargo_x_mora"), each rounded to cents. Whatever shows what a
// period would declare rounds through here.
DeclarationTotals roundedTotals(const store::Query& sums);

// The rules of the declarations table and the commands of the declarations screen. A new
// declaration is stored with the stamping of its period on the pending operations in one
// transaction: both happen or neither does.
class DeclarationRules : public store::RuleSet {
public:
    explicit DeclarationRules(store::TDModulo& dm);
    // The rule set of `dm`, installed on first use.
    static DeclarationRules& of(store::TDModulo& dm);

    // "&Nueva Declaración". True when a declaration was stored; false when the user or a rule
    // stopped it (and the user has been told). Engine errors reach the caller with nothing
    // stored.
    bool newDeclaration(DeclarationScreens& screens);
    // "&Aceptar" of the new-declaration dialog: true when the dialog closes accepted. When a
    // rule already dropped the row, the dialog closes as cancelled (false, `closes` true);
    // with the period incomplete the user is told and the dialog stays (`closes` false).
    bool acceptDialog(bool& closes);
    // "&Eliminar Declaración" of the current row; true when it was deleted.
    bool deleteDeclaration();
    // Whether the current agent has any declaration; the screen's buttons follow it.
    bool hasDeclarations() const;
    // Whether the current declaration may open the report selection; otherwise the user has
    // been told there is nothing to declare.
    bool canGenerateForm();
    // Re-runs the totals of the agent's pending operations (what the dialog shows).
    void refreshTotals();

private:
    void attach();
    // Stores the row with the totals summed under the write lock and stamps its period on
    // the pending operations, in one transaction. Totals that changed since the dialog
    // showed them are shown to the user, who decides whether to go on with them.
    bool storeDeclaration();
    bool acceptChangedTotals(const std::vector<double>& shown, const std::vector<double>& summed);
    bool declarationStored(const store::Value& agente, const store::Value& anio,
                           const store::Value& anticipo) const;
    store::Table& table() const;

    store::TDModulo& dm_;
};

} // namespace declarations
