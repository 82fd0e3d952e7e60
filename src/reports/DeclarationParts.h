// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/engine/Band.h"
#include "reports/engine/Builder.h"

namespace store {
class Query;
class Table;
} // namespace store

namespace reports {

// Opens a statement whose parameters are, in order, the agent, year and period of the current
// declaration of `declaraciones`.
void openForDeclaration(store::Query& query, const store::Table& declaraciones);

// The agent's fiscal data as the declaration reports print it, in two boxes starting `y`
// millimetres from the top of the band: name and CUIT with the act, then the address.
// `localidad` is the caption of the town, which the sworn declaration writes padded.
void addAgentBlock(ItemBuilder& ib, Band& band, DataSet& agente, double y, double width,
                   const QString& localidad);

// A grey line with the declaration's year and period and today's date.
void addPeriodLine(ItemBuilder& ib, Band& band, DataSet& declaracion, double y, double width,
                   const QString& anio, const QString& anticipo, const QString& fecha);

} // namespace reports
