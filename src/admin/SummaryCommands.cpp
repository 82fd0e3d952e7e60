// SPDX-License-Identifier: GPL-3.0-or-later
// tramvel-admin resumen: the agent's year month by month, as JSON, as the spreadsheet of the
// screen's E&xportar, or as its printed page.
#include "admin/AdminCommands.h"
#include "admin/AdminModule.h"

#include "declarations/ExportMarks.h"
#include "declarations/YearSummary.h"
#include "reports/YearSummaryReport.h"
#include "reports/engine/Paint.h"
#include "store/TDModulo.h"

#include <QDate>

#include <algorithm>

namespace admin {

namespace {

// Checks every argument before the data module is opened, so a usage error never reaches the
// database. The year must have exactly four digits: 999 and 10000 are refused, 2024 passes. The
// command returns 0 when the summary is written and 1 when the year has none of the agent's
// operations; in that case the message goes to err and nothing goes to out.
int resumen(const Arguments& a, QTextStream& out, QTextStream& err) {
    if (a.positional.size() != 1) throw UsageError("cantidad de argumentos incorrecta");
    const int year = requiredInt(a, "--anio");
    if (year < 1000 || year > 9999) throw UsageError("--anio debe ser un año de cuatro cifras");
    const bool csv = a.flag(QStringLiteral("--csv"));
    const std::optional<QString> pdf = a.option(QStringLiteral("--pdf"));
    if (csv && pdf) throw UsageError("--csv y --pdf no van juntas");
    if (pdf && pdf->isEmpty()) throw UsageError("falta el nombre del archivo de --pdf");

    AdminModule m(a);
    store::TDModulo& dm = *m.dm;
    store::Table& agent = *dm.TAgentes;
    const store::Value agentId = agent.field(QStringLiteral("Agente_id")).value();
    // Only a year in which the agent has operations can be summarised; any other year ends here,
    // before any summary is built.
    const std::vector<int> years = declarations::yearsWithOperations(dm.database(), agentId);
    if (std::find(years.begin(), years.end(), year) == years.end()) {
        err << "tramvel-admin: el año " << year << " no tiene operaciones del agente.\n";
        return 1;
    }
    // The months of the year that were already exported are passed in with the agent and the year.
    // The summary can therefore show each month's declaration state and its exported file.
    const declarations::YearSummary summary = declarations::summarizeYear(
        dm.database(), agentId, year,
        declarations::exportedMonths(dm.database(), static_cast<int>(agentId.asInt()), year));
    // --csv and --pdf were refused together above, so at most one of these branches runs. With
    // neither option, the summary is written as JSON.
    if (pdf) {
        // The printed page's heading takes the agent's name and CUIT from the agent table, and the
        // current date as the day it was printed.
        const reports::SummaryHeading heading{agent.field(QStringLiteral("Razon_social")).asText(),
                                              agent.field(QStringLiteral("Cuit")).asText(),
                                              QDate::currentDate()};
        reports::writePdf(reports::yearSummaryDocument(summary, heading), *pdf);
        out << "Resumen del año " << year << " escrito en " << *pdf << "\n";
        return 0;
    }
    if (csv) {
        // A text stream drops a mark found in its text; it writes its own at the start instead.
        out.setGenerateByteOrderMark(true);
        // mid(3) cuts the first three bytes of the spreadsheet's text, so the only mark in the
        // output is the one the stream writes itself.
        out << QString::fromUtf8(declarations::tableCsv(summary).mid(3));
        return 0;
    }
    out << QString::fromUtf8(declarations::summaryJson(summary));
    return 0;
}

// Registers the command under the name "resumen", with its usage line and the Spanish help text
// the tool prints for it.
const Registration resumenCommand{
    QStringLiteral("resumen"),
    {resumen,
     {QStringLiteral("--csv")},
     "  tramvel-admin resumen [--dir DIR] --anio A [--csv | --pdf ARCHIVO.pdf]\n",
     "Muestra lo retenido por el agente en cada mes del año A (operaciones, anuladas, base "
     "imponible, impuesto de sellos, intereses, recargo por mora, total retenido, estado de la "
     "declaración y archivo exportado) y por actividad, como JSON; con --csv escribe la planilla "
     "de la tabla y con --pdf la página impresa con el gráfico."}};

} // namespace

} // namespace admin
