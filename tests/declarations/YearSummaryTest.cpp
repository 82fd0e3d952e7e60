// SPDX-License-Identifier: GPL-3.0-or-later
// The year at a glance over a small year: declared months with their stored totals, pending
// months summed from their operations and rounded at the cent as a declaration stores them,
// annulled and empty months, the acts of the year and the previous year.
#include "declarations/YearSummary.h"

#include "declarations/DeclarationRules.h"
#include "declarations/YearSummarySql.h"
#include "fixtures/DeclarationData.h"
#include "fixtures/YearData.h"
#include "store/Connection.h"
#include "store/Query.h"
#include "store/TDModulo.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <optional>

namespace {

using declarations::MonthState;
using declarations::YearSummary;
using fixtures::operationRows;
using fixtures::yearRows;
using store::Value;

// One expected row per month: operations in force, annulled and pending, then the five totals. The
// totals are compared with EXPECT_EQ, so they must equal the literal double exactly.
struct Expected {
    int month;
    MonthState state;
    int inForce, annulled, pending;
    double base, sellos, intereses, recargo, retenido;
};

TEST(YearSummary, MonthsTakeStoredTotalsWhenDeclaredAndRoundedSumsWhilePending) {
    fixtures::DeclarationModule m(yearRows(), QDate(2020, 1, 15));
    // summarizeYear takes the agent, the year and a map from month to export day. Only February is
    // marked here, so only months[1] may report an export.
    const YearSummary s =
        declarations::summarizeYear(m.dm->database(), Value(1), 2019, {{2, QDate(2019, 3, 4)}});
    // January is declared yet still has one pending operation. April is pending with only an
    // annulled operation. May and June have nothing. The other rows show pending months summed
    // from their operations.
    const Expected expected[] = {
        {1, MonthState::Declared, 2, 1, 1, 1000.5, 10.25, 1.5, 0.75, 12.5},
        {2, MonthState::Declared, 1, 0, 0, 200, 2, 0, 0, 2},
        // 100.125 and 1.125 are exact ties at the cent: they go to the even cent.
        {3, MonthState::Pending, 2, 1, 0, 100.12, 1.12, 0, 0, 1.12},
        {4, MonthState::Pending, 0, 1, 0, 0, 0, 0, 0, 0},
        {5, MonthState::Empty, 0, 0, 0, 0, 0, 0, 0, 0},
        {6, MonthState::Empty, 0, 0, 0, 0, 0, 0, 0, 0},
        {7, MonthState::Pending, 2, 0, 0, 137.5, 1.38, 0, 0, 1.38},
    };
    for (const Expected& e : expected) {
        // months is indexed 0 to 11, so month m is read at m - 1.
        const auto& r = s.months[static_cast<std::size_t>(e.month - 1)];
        SCOPED_TRACE(e.month);
        EXPECT_EQ(r.month, e.month);
        EXPECT_EQ(r.state, e.state);
        EXPECT_EQ(r.inForce, e.inForce);
        EXPECT_EQ(r.annulled, e.annulled);
        EXPECT_EQ(r.pending, e.pending);
        EXPECT_EQ(r.totals.base, e.base);
        EXPECT_EQ(r.totals.sellos, e.sellos);
        EXPECT_EQ(r.totals.intereses, e.intereses);
        EXPECT_EQ(r.totals.recargo, e.recargo);
        EXPECT_EQ(r.totals.retenido, e.retenido);
    }
    for (int month = 8; month <= 12; ++month)
        EXPECT_EQ(s.months[static_cast<std::size_t>(month - 1)].state, MonthState::Empty);
    // stateText adds the pending count to "Declarada", and an empty month reads "Sin operaciones".
    // exportText gives the day as dd/MM/yyyy, or "No" when there is no mark.
    EXPECT_EQ(declarations::stateText(s.months[0]), "Declarada (+1 pend.)");
    EXPECT_EQ(declarations::stateText(s.months[4]), "Sin operaciones");
    EXPECT_EQ(s.months[1].exported, QDate(2019, 3, 4));
    EXPECT_EQ(declarations::exportText(s.months[1]), "04/03/2019");
    EXPECT_EQ(declarations::exportText(s.months[0]), "No");

    // Every declared row is its declaration as stored.
    store::Query stored(m.dm->database(),
                        "SELECT Anticipo, Total_sujeto_retencion, Total_Impuesto_sellos, "
                        "Total_intereses, Total_recargo_x_mora, Total_retenido FROM TDecl_juradas "
                        "WHERE Anio = 2019");
    int declared = 0;
    for (stored.open(); !stored.eof(); stored.next(), ++declared) {
        // Anticipo holds the declaration's month, so it picks the summary row. Each stored total
        // must equal the summary's exactly, showing declared months are not recomputed.
        const auto& t = s.months[static_cast<std::size_t>(stored.value(0).asInt() - 1)].totals;
        EXPECT_EQ(t.base, stored.value(1).asFloat());
        EXPECT_EQ(t.sellos, stored.value(2).asFloat());
        EXPECT_EQ(t.intereses, stored.value(3).asFloat());
        EXPECT_EQ(t.recargo, stored.value(4).asFloat());
        EXPECT_EQ(t.retenido, stored.value(5).asFloat());
    }
    // Only January and February of 2019 are stored as declarations.
    EXPECT_EQ(declared, 2);

    // Year totals are sums of the month rows. In force: 2+1+2+0+2 = 7. Annulled: 1+0+1+1 = 3.
    // Base: 1000.5+200+100.12+137.5 = 1438.12. Withheld: 12.5+2+1.12+1.38 = 17.
    EXPECT_EQ(s.inForce, 7);
    EXPECT_EQ(s.annulled, 3);
    EXPECT_EQ(s.total.base, 1438.12);
    EXPECT_EQ(s.total.retenido, 17);

    // The previous year: its declared December and its pending June.
    EXPECT_TRUE(s.previousYearHasData);
    // previousYear holds one amount per month of 2018, indexed from 0. Only June (index 5, 10) and
    // December (index 11, 50) are non-zero.
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(s.previousYear[i], i == 5 ? 10.0 : i == 11 ? 50.0 : 0.0) << i;
}

TEST(YearSummary, ActsAreTheLargestFirstWithTheRestAsOtros) {
    fixtures::DeclarationModule m(yearRows(), QDate(2020, 1, 15));
    const YearSummary s = declarations::summarizeYear(m.dm->database(), Value(1), 2019, {});
    struct Act {
        QString code, description;
        int operations;
        double withheld;
    };
    // Annulled operations and those of other years do not count; "Otros" gathers the seventh.
    const std::vector<Act> expected = {{"000000A", "COMPRAVENTA", 2, 8.5},
                                       {"000000B", "PRENDA; CON REGISTRO", 1, 5},
                                       {"000000F", "", 1, 4},
                                       {"000000C", "", 1, 2},
                                       {"000000H", "", 1, 1},
                                       {"000000G", "", 1, 0.38},
                                       {"", "Otros", 1, 0.12}};
    // The size is asserted first, so indexing expected and s.acts by the same i stays in range.
    // Acts come ordered by withheld, largest first: 8.5, 5, 4, 2, 1, 0.38, then "Otros" with an
    // empty code.
    ASSERT_EQ(s.acts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.acts[i].code, expected[i].code);
        EXPECT_EQ(s.acts[i].description, expected[i].description);
        EXPECT_EQ(s.acts[i].operations, expected[i].operations);
        EXPECT_EQ(s.acts[i].withheld, expected[i].withheld);
    }
}

TEST(YearSummary, YearsAreThoseOfOperationsAndDeclarationsNewestFirst) {
    auto rows = yearRows();
    // A row for 2016 is appended to the last fixture table's CSV text, so 2016 must join the
    // newest-first list.
    rows.back().second += "1,2016,5,0,0,0,0,0,0\n";
    fixtures::DeclarationModule m(rows, QDate(2020, 1, 15));
    EXPECT_EQ(declarations::yearsWithOperations(m.dm->database(), Value(1)),
              (std::vector<int>{2020, 2019, 2018, 2016}));
    // Another agent's rows are not this one's.
    EXPECT_TRUE(declarations::yearsWithOperations(m.dm->database(), Value(2)).empty());
    // A year with no rows at all gives twelve empty months and no acts. 2014 has nothing either,
    // so previousYearHasData stays false.
    const YearSummary empty = declarations::summarizeYear(m.dm->database(), Value(1), 2015, {});
    for (const auto& r : empty.months)
        EXPECT_EQ(r.state, MonthState::Empty);
    EXPECT_TRUE(empty.acts.empty());
    EXPECT_FALSE(empty.previousYearHasData);
}

// The new-declaration dialog filled with a period and accepted.
struct Dialog : declarations::DeclarationScreens {
    // Stands in for the declaration screens. completePendingOperations must never be reached, as
    // no operation is incomplete. acceptNewDeclaration writes the year and month into the new
    // TDecl_juradas record and runs acceptDialog as accepting would; the closes flag it sets is
    // ignored.
    Dialog(store::TDModulo& dm, int year, int month) : dm(dm), year(year), month(month) {}
    void completePendingOperations() override { ADD_FAILURE() << "no operation is incomplete"; }
    bool acceptNewDeclaration() override {
        dm.TDecl_juradas->field("Anio").setValue(year);
        dm.TDecl_juradas->field("Anticipo").setValue(month);
        bool closes = false;
        return declarations::DeclarationRules::of(dm).acceptDialog(closes);
    }
    store::TDModulo& dm;
    int year, month;
};

TEST(YearSummary, APendingMonthShowsWhatItsDeclarationWillStore) {
    // Only March is pending, so its declaration gathers exactly its operations.
    auto rows = yearRows();
    QByteArray march = operationRows({
        {5, 0, 0, QDate(2019, 3, 5), false, "000000A", 100.125, 1, 0.105, 0.2, 1},
        {6, 0, 0, QDate(2019, 3, 20), false, "000000D", 0, 0.125, 0, 0.125, 0.125},
        {7, 0, 0, QDate(2019, 3, 21), true, "000000D", 50, 7, 0, 0, 7},
        {8, 2019, 2, QDate(2019, 2, 3), false, "000000C", 200, 2, 0, 0, 2},
    });
    // The first fixture table's operations are swapped for these, so March holds two operations in
    // force and one annulled, and no other month is pending.
    rows.front().second = march;
    fixtures::DeclarationModule m(rows, QDate(2019, 4, 10));
    const auto before = declarations::summarizeYear(m.dm->database(), Value(1), 2019, {}).months[2];
    ASSERT_EQ(before.state, MonthState::Pending);

    Dialog dialog(*m.dm, 2019, 3);
    // newDeclaration opens the dialog above and stores March's declaration. Summarizing again must
    // then show March declared, with stored totals equal to the pending sums taken before.
    ASSERT_TRUE(declarations::DeclarationRules::of(*m.dm).newDeclaration(dialog));
    const auto after = declarations::summarizeYear(m.dm->database(), Value(1), 2019, {}).months[2];
    ASSERT_EQ(after.state, MonthState::Declared);
    EXPECT_EQ(after.totals.base, before.totals.base);
    EXPECT_EQ(after.totals.sellos, before.totals.sellos);
    EXPECT_EQ(after.totals.intereses, before.totals.intereses);
    EXPECT_EQ(after.totals.recargo, before.totals.recargo);
    EXPECT_EQ(after.totals.retenido, before.totals.retenido);
    EXPECT_EQ(after.inForce, before.inForce);
    EXPECT_EQ(after.annulled, before.annulled);
    // The in-force withheld amounts sum to 1 + 0.125 = 1.125, an exact tie that rounds to the even
    // cent, 1.12.
    EXPECT_EQ(before.totals.retenido, 1.12);
    EXPECT_EQ(before.totals.intereses, 0.1); // 0.105 is held just below the tie
}

TEST(YearSummary, NoStatementReadsATableWhole) {
    fixtures::DeclarationModule m(yearRows(), QDate(2020, 1, 15));
    store::Database& db = m.dm->database();
    // The statements name the operations "o", the declarations "d" and the acts "a"; what
    // else a plan scans are their own results.
    static const QRegularExpression scan(QStringLiteral("^SCAN (?:TABLE )?([oda])\\b"));
    for (const QString& text :
         {declarations::sql::years(), declarations::sql::declarations(),
          declarations::sql::declared(), declarations::sql::pendingMonths(),
          declarations::sql::pendingActs(), declarations::sql::actDescription()}) {
        // prepareSql returns the text to run and the connection group it belongs to. The plan is
        // asked of that same connection so it describes the statement as it will run.
        const store::PreparedSql prepared = store::prepareSql(db, text);
        store::Statement plan(db.connection(prepared.group),
                              QStringLiteral("EXPLAIN QUERY PLAN ") + prepared.sql);
        QStringList plans;
        bool scans = false;
        while (plan.step()) {
            plans << plan.column(3).asText();
            // scans latches on the first matching line, while every plan line is still collected
            // for the failure message.
            scans = scans || scan.match(plans.back()).hasMatch();
        }
        EXPECT_FALSE(scans) << plans.join(" | ").toStdString();
    }
}

TEST(YearSummary, SpreadsheetsInSpanish) {
    // The summary is built by hand, with no database, so only the CSV formatting is under test.
    YearSummary s;
    s.year = 2019;
    for (int m = 1; m <= 12; ++m)
        s.months[static_cast<std::size_t>(m - 1)].month = m;
    auto& jan = s.months[0];
    jan.state = MonthState::Declared;
    jan.inForce = 3;
    jan.annulled = 1;
    // Totals are given in the order base, sellos, intereses, recargo, retenido, matching the
    // columns of the January line below.
    jan.totals = {12345678901.25, 1234567.5, 0.1, 0, 98765432.1};
    jan.exported = QDate(2019, 2, 5);
    s.total = jan.totals;
    s.inForce = 3;
    s.annulled = 1;
    s.acts = {{"0000001", "PRENDA; CON \"REGISTRO\"", 3, 75}, {"", "Otros", 1, 25}};

    const QByteArray table = declarations::tableCsv(s);
    const QList<QByteArray> lines = table.split('\n');
    // Splitting on '\n' leaves "\r" at each line end and an empty piece after the final CRLF:
    // header, 12 months, total, and that piece make 15.
    ASSERT_EQ(lines.size(), 15); // header, twelve months, total, and the end of the last line
    // The table starts with the UTF-8 byte order mark and uses ';' as separator. Amounts show a
    // decimal comma, two decimals and no thousands grouping, for example 12345678901,25.
    EXPECT_EQ(lines[0], "\xEF\xBB\xBF"
                        "Año;Mes;Operaciones;Anuladas;Base Imponible;Impuesto Sellos;Intereses;"
                        "Recargo x Mora;Total Retenido;Estado;Archivo Exportado\r");
    EXPECT_EQ(lines[1], "2019;Enero;3;1;12345678901,25;1234567,50;0,10;0,00;98765432,10;"
                        "Declarada;05/02/2019\r");
    EXPECT_EQ(lines[2], "2019;Febrero;0;0;0,00;0,00;0,00;0,00;0,00;Sin operaciones;No\r");
    // The total line leaves the state and export columns empty.
    EXPECT_EQ(lines[13], "2019;Total;3;1;12345678901,25;1234567,50;0,10;0,00;98765432,10;;\r");

    // A field holding ';' is quoted, with its inner quotes doubled. Porcentaje is each act's share
    // of the withheld total: 75/(75+25) gives 75,00.
    EXPECT_EQ(declarations::actsCsv(s),
              "\xEF\xBB\xBF"
              "Año;Código;Actividad;Operaciones;Total Retenido;Porcentaje\r\n"
              "2019;0000001;\"PRENDA; CON \"\"REGISTRO\"\"\";3;75,00;75,00\r\n"
              "2019;;Otros;1;25,00;25,00\r\n");
}

} // namespace
