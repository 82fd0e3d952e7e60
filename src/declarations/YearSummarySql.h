// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The statements of the year summary, for the plan checks and the benchmark that run them
// bare. Parameters: ":agente", ":anio", and ":desde" / ":hasta" (the first day of the year
// and of the next one); ":codigo" for the description of an act.
#include <QString>

namespace store {
class Query;
class Value;
} // namespace store

namespace declarations::sql {

QString years();
QString declarations();
// Declared operations by the month they carry and by act.
QString declared();
// Pending operations by the month of their date, and by act.
QString pendingMonths();
QString pendingActs();
// The description of the act ":codigo".
QString actDescription();
// Sets every parameter of `q` that the statements above use.
void bind(store::Query& q, const store::Value& agentId, int year);

} // namespace declarations::sql
