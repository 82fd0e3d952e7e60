// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The statements of the year summary, for the plan checks and the benchmark that run them
// bare. Parameters: ":agente", ":anio", and ":desde" / ":hasta" (the first day of the year
// and of the next one).
#include <QString>

namespace store {
class Query;
class Value;
} // namespace store

namespace declarations::sql {

QString years();
// Declared operations by period, pending ones by the month of their date.
QString months();
QString declarations();
QString acts();
// Sets every parameter of `q` that the statements above use.
void bind(store::Query& q, const store::Value& agentId, int year);

} // namespace declarations::sql
