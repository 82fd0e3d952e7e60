// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The agent's year at a glance: for each month what was withheld, whether it was declared
// and whether its export file was written; what each act withheld in the year; and the
// previous year's months beside it.
#include "declarations/DeclarationRules.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace store {
class Database;
class Value;
} // namespace store

namespace declarations {

enum class MonthState {
    Declared, // the month has its declaration: its stored totals are shown
    Pending,  // operations of the month wait for a declaration: their sums are shown
    Empty,    // no operation and no declaration
};

struct MonthRow {
    int month = 0;    // 1 to 12
    int inForce = 0;  // operations not annulled
    int annulled = 0; // annulled operations
    int pending = 0;  // of a declared month: operations of its dates still pending
    DeclarationTotals totals;
    MonthState state = MonthState::Empty;
    std::optional<QDate> exported; // the day its export file was written
};

// What one act withheld in the year; the acts beyond the top ones are gathered in one line
// with an empty code and the description "Otros".
struct ActShare {
    QString code;
    QString description;
    int operations = 0;
    double withheld = 0;
};

struct YearSummary {
    int year = 0;
    std::array<MonthRow, 12> months;
    DeclarationTotals total; // of the twelve rows
    int inForce = 0;
    int annulled = 0;
    std::vector<ActShare> acts;            // largest first, "Otros" last
    std::array<double, 12> previousYear{}; // "Total Retenido" of each month of year - 1
    bool previousYearHasData = false;
};

// How many acts the breakdown names before it gathers the rest under "Otros".
inline constexpr int kTopActs = 6;

// The years that hold operations of the agent (by their declared period, or by their date
// while pending) or declarations of it, newest first.
std::vector<int> yearsWithOperations(store::Database& db, const store::Value& agentId);

// The summary of `year`. A declared month shows its declaration's stored totals and counts
// the operations that carry its period; a month without a declaration sums the operations
// still pending whose date falls in it, rounded as the declaration would store them.
// `exported` holds the months whose export file was written, with its day. Every value goes
// to the engine as a parameter.
YearSummary summarizeYear(store::Database& db, const store::Value& agentId, int year,
                          const std::map<int, QDate>& exported);

// "Enero" to "Diciembre".
QString monthName(int month);
// "Declarada", "Declarada (+2 pend.)" (two operations of its dates entered after it was
// declared), "Pendiente", "Sin operaciones".
QString stateText(const MonthRow& row);
// The day the export file was written, "dd/mm/aaaa"; "No" when it was not.
QString exportText(const MonthRow& row);

// The two spreadsheets of the summary: UTF-8 with its mark, ";" between fields, "," as the
// decimal mark, one header line. The table has a line per month and a line of totals; the
// breakdown a line per act.
QByteArray tableCsv(const YearSummary& s);
QByteArray actsCsv(const YearSummary& s);
// The summary as one JSON document, the months in order.
QByteArray summaryJson(const YearSummary& s);

// Writes `bytes` to `path` whole or not at all; throws store::EngineError in Spanish.
void writeFile(const QString& path, const QByteArray& bytes);

} // namespace declarations
