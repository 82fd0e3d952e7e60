// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Query.h"

#include <QString>

#include <vector>

namespace store {

class Database;

// Every named statement of the data module, each a Query under its own name. The texts are
// those the program has always run; callers close a statement, set its parameters in order
// (a name written twice is two parameters, both set by name at once) and open or execute it.
struct Statements {
    explicit Statements(Database& db);
    Statements(const Statements&) = delete;
    Statements& operator=(const Statements&) = delete;

    // Totals and counts of pending operations (both Anio and Anticipo empty).
    Query QTotales, QCantAnulados, QCantOperSinRecPat, QOperaciones_x_Agente,
        QRetenidoenOperaciones, QElimino_Declaracion, QExisteRecibo, Qnext_comprobante;
    // The operation being entered, on the scratch tables.
    Query QIntervinientes, QControlo_intervinientes, QImporte_x_parte, QUpdate_Imp_x_parte,
        QElimino_Operaciones, QElimino_Intervinientes;
    // Unaccepted rows, discarded at start-up in this order.
    Query QNoAcepPadronRetenidos, QNoAceptoPartes, QNoAceptoOperaciones;
    // Declarations.
    Query QUpdDeclOperaciones, QRep_DeclJurada, QRetenidos_dela_DeclJurada, QDet_solo_operaciones,
        QSoloOperacionesNull;
    // Receipt of the operation being entered.
    Query QRep_Comprobante, QDescript_mar_modelo, QDesc_tipo_automotor;
    // Tax reference lookups.
    Query QImpuesto_x_tabla, QImpuesto_x_avaluo;
    // Currencies, coefficients and update indices.
    Query QMoneda_Vto, QCotizacion_moneda, QConvertir_moneda_vig, QLeyConvertibilidad,
        QCursor_indices;

    // The statement of that name, in any letter case; throws EngineError when there is none.
    Query& byName(const QString& name);
    // Every statement, in the order declared above.
    std::vector<Query*> all();
    // The twelve selects that opening the database opens, in the order it opens them.
    std::vector<Query*> openedAtStart();
};

} // namespace store
