// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The year at a glance on one A4 page: the table of the twelve months and the chart.
#include "declarations/YearSummary.h"
#include "reports/engine/Document.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace reports {

struct SummaryHeading {
    QString agentName;
    QString cuit;
    QDate today;
};

// The table's column titles and the texts of a month's line, as the screen and the page show
// them.
QStringList summaryColumns();
QStringList summaryLine(const declarations::MonthRow& row);
QStringList summaryTotalLine(const declarations::YearSummary& s);

Document yearSummaryDocument(const declarations::YearSummary& s, const SummaryHeading& heading);

} // namespace reports
