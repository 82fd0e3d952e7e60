// SPDX-License-Identifier: GPL-3.0-or-later
#include "declarations/YearSummary.h"

#include "declarations/YearSummarySql.h"
#include "operations/Rounding.h"
#include "store/EngineError.h"
#include "store/FileSync.h"
#include "store/Formats.h"
#include "store/Query.h"
#include "store/SpreadsheetCsv.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

namespace declarations {

using store::Value;

namespace sql {

// Three sources are merged: the years carried by the agent's operations, the date years of pending
// operations (no Anio and no Anticipo), and the years of the agent's declarations. UNION drops
// duplicates. The unary + on Agente_id keeps SQLite from choosing an index on that column.
QString years() {
    // The declared years are sought in the period index one by one, newest first, so the
    // operations of a decade are never read for the list; the pending ones are few.
    return QStringLiteral(
        "WITH RECURSIVE anios(anio) AS ("
        "SELECT (SELECT o.Anio FROM TOperaciones o WHERE o.Anio IS NOT NULL AND "
        "+o.Agente_id = :agente ORDER BY o.Anio DESC LIMIT 1) "
        "UNION ALL SELECT (SELECT o.Anio FROM TOperaciones o WHERE o.Anio < anios.anio AND "
        "+o.Agente_id = :agente ORDER BY o.Anio DESC LIMIT 1) FROM anios WHERE anios.anio IS NOT "
        "NULL) "
        "SELECT anios.anio FROM anios WHERE anios.anio IS NOT NULL "
        "UNION SELECT CAST(substr(o.Fecha_operacion, 1, 4) AS INTEGER) FROM TOperaciones o "
        "WHERE o.Anio IS NULL AND o.Anticipo IS NULL AND +o.Agente_id = :agente AND "
        "o.Fecha_operacion IS NOT NULL "
        "UNION SELECT d.Anio FROM TDecl_juradas d WHERE d.Agente_id = :agente AND d.Anio IS NOT "
        "NULL "
        "ORDER BY 1 DESC");
}

// "vigentes" counts the rows with Anulado = 'N' and "anuladas" counts the other rows. "retenido"
// adds only the operations still in force.
QString declared() {
    // The declared operations of the year, read once through the period index: by the month
    // they carry and by act, which gives the months' counts and the acts' totals together.
    return QStringLiteral(
        "SELECT o.Anticipo AS mes, o.Codigo_actividad AS codigo, SUM(o.Anulado = 'N') AS "
        "vigentes, SUM(o.Anulado <> 'N') AS anuladas, SUM(CASE WHEN o.Anulado = 'N' THEN "
        "o.Total_impuesto_retenido END) AS retenido FROM TOperaciones o WHERE o.Anio = :anio AND "
        "+o.Agente_id = :agente GROUP BY o.Anticipo, o.Codigo_actividad");
}

// The month is read from characters 6–7 of the date text. The :desde/:hasta bounds that bind sets,
// 1 January of the year and of the next year, keep the rows to that year.
QString pendingMonths() {
    // Pending operations by the month of their date. The sums take the names of QTotales so
    // that they are rounded as a declaration rounds them, and each is one sum over the
    // month's rows, as the declaration's is.
    return QStringLiteral(
        "SELECT CAST(substr(o.Fecha_operacion, 6, 2) AS INTEGER) AS mes, SUM(o.Anulado = 'N') AS "
        "vigentes, SUM(o.Anulado <> 'N') AS anuladas, "
        "SUM(CASE WHEN o.Anulado = 'N' THEN o.Base_Imponible END) AS Total_Base_Imponible, "
        "SUM(CASE WHEN o.Anulado = 'N' THEN o.Impuesto_Sellos END) AS Total_I_Sellos, "
        "SUM(CASE WHEN o.Anulado = 'N' THEN o.Total_impuesto_retenido END) AS total_I_Retenido, "
        "SUM(CASE WHEN o.Anulado = 'N' THEN o.Intereses END) AS Total_Intereses, "
        "SUM(CASE WHEN o.Anulado = 'N' THEN o.Recargo_x_mora END) AS Total_recargo_x_mora "
        "FROM TOperaciones o WHERE o.Anio IS NULL AND o.Anticipo IS NULL AND +o.Agente_id = "
        ":agente AND o.Fecha_operacion >= :desde AND o.Fecha_operacion < :hasta GROUP BY 1");
}

// Unlike pendingMonths, only in-force operations are counted here, so "vigentes" is the group's
// row count.
QString pendingActs() {
    return QStringLiteral(
        "SELECT o.Codigo_actividad AS codigo, COUNT(*) AS vigentes, "
        "SUM(o.Total_impuesto_retenido) AS retenido FROM TOperaciones o WHERE o.Anio IS NULL AND "
        "o.Anticipo IS NULL AND +o.Agente_id = :agente AND o.Anulado = 'N' AND "
        "o.Fecha_operacion >= :desde AND o.Fecha_operacion < :hasta GROUP BY 1");
}

// Each declaration row carries its month in Anticipo, along with the totals that were declared for
// it.
QString declarations() {
    return QStringLiteral(
        "SELECT d.Anticipo, d.Total_sujeto_retencion, d.Total_Impuesto_sellos, "
        "d.Total_intereses, d.Total_recargo_x_mora, d.Total_retenido FROM TDecl_juradas d "
        "WHERE d.Agente_id = :agente AND d.Anio = :anio");
}

QString actDescription() {
    // That of the act's latest validity.
    return QStringLiteral("SELECT a.Descripcion FROM TActividades a WHERE a.Codigo_actividad = "
                          ":codigo ORDER BY a.Periodo_desde DESC LIMIT 1");
}

// Parameters are matched by name, and a name not listed here is left unbound. With year 0, as in
// yearsWithOperations, only :agente is used by that query.
void bind(store::Query& q, const Value& agentId, int year) {
    for (int i = 0; i < q.paramCount(); ++i) {
        const QString& name = q.paramName(i);
        if (name == QLatin1String("agente"))
            q.setParam(i, agentId);
        else if (name == QLatin1String("anio"))
            q.setParam(i, Value(year));
        else if (name == QLatin1String("desde"))
            q.setParam(i, Value(QDate(year, 1, 1)));
        else if (name == QLatin1String("hasta"))
            q.setParam(i, Value(QDate(year + 1, 1, 1)));
    }
}

} // namespace sql

namespace {

// The long double is narrowed to double before rounding to cents.
double cents(long double v) {
    return operations::Redondear_centavos(static_cast<double>(v));
}

// Each field is added in long double and rounded to cents, so a running total is rounded again
// after every addition.
DeclarationTotals sumOf(const DeclarationTotals& a, const DeclarationTotals& b) {
    return {cents(static_cast<long double>(a.base) + b.base),
            cents(static_cast<long double>(a.sellos) + b.sellos),
            cents(static_cast<long double>(a.intereses) + b.intereses),
            cents(static_cast<long double>(a.recargo) + b.recargo),
            cents(static_cast<long double>(a.retenido) + b.retenido)};
}

// Any month outside 1..12 gives 0, and every caller skips rows with 0.
int monthOf(const Value& v) {
    const std::int64_t m = v.asInt();
    return m >= 1 && m <= 12 ? static_cast<int>(m) : 0;
}

// What the operations of each act withheld, before rounding.
struct ActSum {
    // This counts in-force operations only, from both declared and pending rows.
    int operations = 0;
    // This stays unrounded until actShares rounds each act's total.
    long double withheld = 0;
};
using ActSums = std::map<QString, ActSum>;

// The twelve rows of a year, without the export marks. With `acts`, the declared operations
// are counted in their months and what each act withheld is gathered there; without it (the
// previous year of the chart) only the totals are read.
std::array<MonthRow, 12> monthRows(store::Database& db, const Value& agentId, int year,
                                   ActSums* acts) {
    // All twelve months are numbered first, so the array is complete even for a year with no data.
    std::array<MonthRow, 12> rows;
    for (int m = 1; m <= 12; ++m)
        rows[m - 1].month = m;
    // Declarations are read before any operation, so the pending loop below already knows which
    // months are declared.
    store::Query decl(db, sql::declarations());
    sql::bind(decl, agentId, year);
    for (decl.open(); !decl.eof(); decl.next()) {
        const int m = monthOf(decl.value(0));
        if (m == 0) continue;
        MonthRow& r = rows[m - 1];
        r.state = MonthState::Declared;
        // A declared month shows the declaration's own totals, not a sum of its operations.
        r.totals = {decl.value(1).asFloat(), decl.value(2).asFloat(), decl.value(3).asFloat(),
                    decl.value(4).asFloat(), decl.value(5).asFloat()};
    }
    if (acts) {
        store::Query ops(db, sql::declared());
        sql::bind(ops, agentId, year);
        for (ops.open(); !ops.eof(); ops.next()) {
            const int inForce = static_cast<int>(ops.value(2).asInt());
            // A group whose month is outside 1..12 is left out of the month counts but still adds
            // to its act's sums.
            if (const int m = monthOf(ops.value(0)); m != 0) {
                rows[m - 1].inForce += inForce;
                rows[m - 1].annulled += static_cast<int>(ops.value(3).asInt());
            }
            // A group with only annulled operations adds no act entry. So every act in the map has
            // at least one operation.
            if (inForce > 0) {
                ActSum& a = (*acts)[ops.value(1).asText()];
                a.operations += inForce;
                a.withheld += ops.value(4).asFloat();
            }
        }
    }
    store::Query pending(db, sql::pendingMonths());
    sql::bind(pending, agentId, year);
    for (pending.open(); !pending.eof(); pending.next()) {
        const int m = monthOf(pending.value(0));
        if (m == 0) continue;
        MonthRow& r = rows[m - 1];
        const int count = static_cast<int>(pending.value(1).asInt() + pending.value(2).asInt());
        // A pending operation in a declared month, in force or annulled, only raises the pending
        // count. The month keeps the declaration's totals and counts.
        if (r.state == MonthState::Declared) {
            // Entered after the month was declared: they wait for a later declaration.
            r.pending += count;
            continue;
        }
        r.inForce += static_cast<int>(pending.value(1).asInt());
        r.annulled += static_cast<int>(pending.value(2).asInt());
        // The query groups by month, so each month gets at most one row here, and assigning its
        // totals loses nothing.
        r.totals = roundedTotals(pending);
    }
    // A month with only annulled operations becomes Pending as well.
    for (MonthRow& r : rows)
        if (r.state != MonthState::Declared && r.inForce + r.annulled > 0)
            r.state = MonthState::Pending;
    return rows;
}

// The acts largest first, those beyond the top ones gathered as "Otros".
std::vector<ActShare> actShares(store::Database& db, const Value& agentId, int year, ActSums sums) {
    // The map is taken by value, so adding the pending acts here leaves the declared sums that
    // summarizeYear moved in untouched anywhere else.
    store::Query pending(db, sql::pendingActs());
    sql::bind(pending, agentId, year);
    for (pending.open(); !pending.eof(); pending.next()) {
        ActSum& a = sums[pending.value(0).asText()];
        a.operations += static_cast<int>(pending.value(1).asInt());
        a.withheld += pending.value(2).asFloat();
    }
    // The map is ordered by code, and the stable sort keeps that order among acts with equal
    // withheld totals.
    std::vector<std::pair<QString, ActSum>> order(sums.begin(), sums.end());
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.second.withheld > b.second.withheld;
    });
    std::vector<ActShare> acts;
    ActShare others{QString(), QStringLiteral("Otros")};
    long double othersTotal = 0;
    store::Query description(db, sql::actDescription());
    for (const auto& [code, sum] : order) {
        // The first kTopActs acts each get a description. The one query is closed, rebound and
        // reopened for every code, and an act without a TActividades row gets an empty
        // description.
        if (static_cast<int>(acts.size()) < kTopActs) {
            description.close();
            description.setParam(QStringLiteral("codigo"), Value(code));
            description.open();
            acts.push_back({code, description.eof() ? QString() : description.value(0).asText(),
                            sum.operations, cents(sum.withheld)});
        } else {
            others.operations += sum.operations;
            // Each act's amount is rounded to cents before it is added, and the sum is rounded
            // again below.
            othersTotal += cents(sum.withheld);
        }
    }
    // Every act has at least one operation, so "Otros" is appended exactly when there are more
    // than kTopActs acts.
    if (others.operations > 0) {
        others.withheld = cents(othersTotal);
        acts.push_back(std::move(others));
    }
    return acts;
}

using store::spreadsheet::decimalComma;
using store::spreadsheet::line;

// The order matches the amount columns of tableCsv: base, sellos, intereses, recargo, retenido.
QStringList amounts(const DeclarationTotals& t) {
    return {decimalComma(t.base), decimalComma(t.sellos), decimalComma(t.intereses),
            decimalComma(t.recargo), decimalComma(t.retenido)};
}

// These are the fixed words written to the JSON; stateText gives the display form.
QString stateWord(MonthState s) {
    switch (s) {
    case MonthState::Declared:
        return QStringLiteral("declarada");
    case MonthState::Pending:
        return QStringLiteral("pendiente");
    case MonthState::Empty:
        return QStringLiteral("sin_operaciones");
    }
    return {};
}

QJsonObject totalsJson(const DeclarationTotals& t) {
    QJsonObject o;
    o.insert(QStringLiteral("base_imponible"), t.base);
    o.insert(QStringLiteral("impuesto_sellos"), t.sellos);
    o.insert(QStringLiteral("intereses"), t.intereses);
    o.insert(QStringLiteral("recargo_x_mora"), t.recargo);
    o.insert(QStringLiteral("total_retenido"), t.retenido);
    return o;
}

} // namespace

// Only :agente appears in the query, so the year passed to bind does not matter. A date year that
// fails to cast becomes 0 in SQLite and is dropped here along with any null.
std::vector<int> yearsWithOperations(store::Database& db, const Value& agentId) {
    std::vector<int> years;
    store::Query q(db, sql::years());
    sql::bind(q, agentId, 0);
    for (q.open(); !q.eof(); q.next())
        if (!q.value(0).isNull() && q.value(0).asInt() > 0)
            years.push_back(static_cast<int>(q.value(0).asInt()));
    return years;
}

// The months are read together with their act sums. Export marks are attached by month number, and
// the year totals and counts are summed over all twelve rows.
YearSummary summarizeYear(store::Database& db, const Value& agentId, int year,
                          const std::map<int, QDate>& exported) {
    YearSummary s;
    s.year = year;
    ActSums acts;
    s.months = monthRows(db, agentId, year, &acts);
    for (MonthRow& r : s.months) {
        const auto mark = exported.find(r.month);
        if (mark != exported.end()) r.exported = mark->second;
        s.total = sumOf(s.total, r.totals);
        s.inForce += r.inForce;
        s.annulled += r.annulled;
    }
    s.acts = actShares(db, agentId, year, std::move(acts));
    // The previous year is read without act sums, so only its months' totals are gathered. Only
    // the withheld total of each month is kept, for the chart.
    const std::array<MonthRow, 12> previous = monthRows(db, agentId, year - 1, nullptr);
    for (std::size_t i = 0; i < previous.size(); ++i) {
        s.previousYear[i] = previous[i].totals.retenido;
        // previousYearHasData is set if any previous month is declared or pending.
        if (previous[i].state != MonthState::Empty) s.previousYearHasData = true;
    }
    return s;
}

QString monthName(int month) {
    static const char* const kNames[] = {"Enero",      "Febrero", "Marzo",     "Abril",
                                         "Mayo",       "Junio",   "Julio",     "Agosto",
                                         "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    // Any month outside 1..12 gives an empty name.
    return month >= 1 && month <= 12 ? QString::fromLatin1(kNames[month - 1]) : QString();
}

QString stateText(const MonthRow& row) {
    switch (row.state) {
    case MonthState::Declared:
        // For example, a declared month with three later operations shows "Declarada (+3 pend.)".
        if (row.pending > 0) return QStringLiteral("Declarada (+%1 pend.)").arg(row.pending);
        return QStringLiteral("Declarada");
    case MonthState::Pending:
        return QStringLiteral("Pendiente");
    case MonthState::Empty:
        return QStringLiteral("Sin operaciones");
    }
    return {};
}

QString exportText(const MonthRow& row) {
    // A month never exported shows "No" rather than a date.
    return row.exported ? store::formats::dateToText(*row.exported) : QStringLiteral("No");
}

// The header has eleven columns and is followed by twelve month rows. The total row fills the
// state and export columns with empty texts, so it also has eleven fields.
QByteArray tableCsv(const YearSummary& s) {
    QByteArray out = store::spreadsheet::kMark;
    out += line({QStringLiteral("Año"), QStringLiteral("Mes"), QStringLiteral("Operaciones"),
                 QStringLiteral("Anuladas"), QStringLiteral("Base Imponible"),
                 QStringLiteral("Impuesto Sellos"), QStringLiteral("Intereses"),
                 QStringLiteral("Recargo x Mora"), QStringLiteral("Total Retenido"),
                 QStringLiteral("Estado"), QStringLiteral("Archivo Exportado")});
    const QString year = QString::number(s.year);
    for (const MonthRow& r : s.months)
        out += line(QStringList{year, monthName(r.month), QString::number(r.inForce),
                                QString::number(r.annulled)}
                    << amounts(r.totals) << stateText(r) << exportText(r));
    out += line(QStringList{year, QStringLiteral("Total"), QString::number(s.inForce),
                            QString::number(s.annulled)}
                << amounts(s.total) << QString() << QString());
    return out;
}

QByteArray actsCsv(const YearSummary& s) {
    QByteArray out = store::spreadsheet::kMark;
    out += line({QStringLiteral("Año"), QStringLiteral("Código"), QStringLiteral("Actividad"),
                 QStringLiteral("Operaciones"), QStringLiteral("Total Retenido"),
                 QStringLiteral("Porcentaje")});
    // The sum covers every listed act, "Otros" included, so the percentages cover the whole year.
    long double all = 0;
    for (const ActShare& a : s.acts)
        all += a.withheld;
    for (const ActShare& a : s.acts) {
        // Each share is rounded to cents, so 250 out of 1000 gives 25. When the sum is not
        // positive, every share is 0.
        const double share = all > 0 ? cents(a.withheld * 100.0L / all) : 0;
        out += line({QString::number(s.year), a.code, a.description, QString::number(a.operations),
                     decimalComma(a.withheld), decimalComma(share)});
    }
    return out;
}

QByteArray summaryJson(const YearSummary& s) {
    QJsonArray months;
    for (const MonthRow& r : s.months) {
        QJsonObject o = totalsJson(r.totals);
        o.insert(QStringLiteral("mes"), r.month);
        o.insert(QStringLiteral("nombre"), monthName(r.month));
        o.insert(QStringLiteral("operaciones"), r.inForce);
        o.insert(QStringLiteral("anuladas"), r.annulled);
        o.insert(QStringLiteral("estado"), stateWord(r.state));
        o.insert(QStringLiteral("pendientes"), r.pending);
        // A month that was never exported gets a JSON null rather than an empty text.
        o.insert(QStringLiteral("exportada"),
                 r.exported ? QJsonValue(store::formats::dateToText(*r.exported))
                            : QJsonValue(QJsonValue::Null));
        months.append(o);
    }
    QJsonObject total = totalsJson(s.total);
    total.insert(QStringLiteral("operaciones"), s.inForce);
    total.insert(QStringLiteral("anuladas"), s.annulled);
    QJsonArray acts;
    for (const ActShare& a : s.acts) {
        QJsonObject o;
        o.insert(QStringLiteral("codigo"), a.code);
        o.insert(QStringLiteral("actividad"), a.description);
        o.insert(QStringLiteral("operaciones"), a.operations);
        o.insert(QStringLiteral("total_retenido"), a.withheld);
        acts.append(o);
    }
    QJsonArray previous;
    // This array always has twelve entries, one withheld total per month of the previous year.
    for (const double v : s.previousYear)
        previous.append(v);
    QJsonObject doc;
    doc.insert(QStringLiteral("anio"), s.year);
    doc.insert(QStringLiteral("meses"), months);
    doc.insert(QStringLiteral("total"), total);
    doc.insert(QStringLiteral("actividades"), acts);
    doc.insert(QStringLiteral("anio_anterior"), previous);
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and replaces `path` only at commit, so any failure
    // leaves an earlier file under that name untouched.
    QSaveFile file(path);
    const auto failed = [&] {
        return store::EngineError(
            QStringLiteral("No se pudo escribir el archivo %1: %2.")
                .arg(QFileInfo(path).filePath(), store::fileErrorText(file, errno)));
    };
    if (!file.open(QIODevice::WriteOnly)) throw failed();
    // A short write counts as a failure too, as does a commit that does not succeed.
    if (file.write(bytes) != bytes.size()) throw failed();
    if (!file.commit()) throw failed();
}

} // namespace declarations
