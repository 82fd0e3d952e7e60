// SPDX-License-Identifier: GPL-3.0-or-later
// Finding any operation of the agent by its data, its rows as the grid and the files show
// them, and the two commands of tramvel-admin over the same search.
#include "search/OperationSearch.h"

#include "fixtures/AdminRun.h"
#include "fixtures/DeclarationData.h"
#include "fixtures/TestDatabase.h"
#include "search/ManyMatches.h"
#include "store/Connection.h"
#include "store/EngineError.h"
#include "store/Query.h"

#include "search/SearchAgents.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

namespace {

using search::Criteria;
using search::TypedCriteria;

// Agent 1 owns operations 1 to 4 and 6; agent 2 owns operation 5, which repeats the receipt,
// the plate and a party of operation 1 and must never be found for agent 1.
//  1  receipt 4711, pending,  10/03/2019, ABC-123,  slip 0000000011, NÚÑEZ JOSÉ then PEREZ
//  2  receipt 4712, declared 03/2019, 15/03/2019, AB123-CD, slip "12", PEREZ
//  3  receipt 4713, annulled while pending, 20/03/2019, XYZ-987, NÚÑEZ
//  4  receipt 4714, annulled and declared 04/2020, 01/04/2020, a party without document type
//  6  receipt 4715, pending, 10/03/2019 (the same day as 1), no plate, GARCÍA MÁRQUEZ and
//     O'HIGGINS
std::vector<std::pair<QString, QByteArray>> searchRows() {
    // Operation 1 links party 1 before party 2, so party 1 is the first party its row reports.
    // Operation 5 links party 1 as well, so name and document searches meet it and must drop it
    // because it belongs to agent 2. The declaration rows give agent 1 the periods 03/2019 and
    // 04/2020 that operations 2 and 4 name.
    return {
        {"TActividades", fixtures::kSearchActs},
        {"TOperaciones",
         fixtures::kOperationColumns +
             "1,1,,,4711,10/03/2019,N,10/03/2019,,0000000011,0000001,01,2015,,,,ABC,123,"
             "6700,0,100,1.5,50,0,100.5,0,0,100.5\n"
             "2,1,2019,3,4712,15/03/2019,N,15/03/2019,,12,0000005,,,,,,AB123,CD,10012.5,0,100,2,"
             "0,0,200.25,0,0,200.25\n"
             "3,1,,,4713,20/03/2019,S,20/03/2019,,,0000001,01,2015,,,,XYZ,987,66600,0,100,1.5,"
             "50,0,999,0,0,999\n"
             "4,1,2020,4,4714,01/04/2020,S,01/04/2020,,,0000005,,,,,,,,2500,0,100,2,0,0,50,0,0,"
             "50\n"
             "5,2,,,4711,10/03/2019,N,10/03/2019,,0000000011,0000001,01,2015,,,,ABC,123,6700,0,"
             "100,1.5,50,0,100.5,0,0,100.5\n"
             "6,1,,,4715,10/03/2019,N,10/03/2019,,,0000005,,,,,,,,62.5,0,100,2,0,0,1.25,0,0,"
             "1.25\n"},
        {"TRetenidos", fixtures::kRetenidoColumns + "1,N\xC3\x9A\xC3\x91"
                                                    "EZ JOS\xC3\x89,C,20123456786,,,,,S\n"
                                                    "2,PEREZ JUAN,C,20111111112,,,,,S\n"
                                                    "3,GARC\xC3\x8D"
                                                    "A M\xC3\x81RQUEZ ANA,D,12345678,,,,,S\n"
                                                    "4,SIN TIPO,,30111111118,,,,,S\n"
                                                    "5,O'HIGGINS PEDRO,D,23456789,,,,,S\n"},
        {"TIntervinientes",
         fixtures::kPartyColumns + "1,1,S\n1,2,S\n2,2,S\n3,1,S\n4,4,S\n5,1,S\n6,3,S\n6,5,S\n"},
        {"TDecl_juradas", "Agente_id,Anio,Anticipo,Rectificativa,Total_sujeto_retencion,"
                          "Total_retenido\n1,2019,3,0,10012.5,200.25\n1,2020,4,0,0,0\n"}};
}

// Each test gets its own database built from searchRows(). Every search in this fixture is made as
// agent 1.
class Search : public ::testing::Test {
protected:
    // The rows are written into the files before open(), so the database opened from them already
    // holds them.
    Search() {
        fixtures::loadDeclarationRows(files, searchRows());
        db = files.open();
    }
    // parseCriteria throws search::InputError on a malformed field, so a case with bad input ends
    // the test with an exception rather than an empty result.
    std::vector<std::int64_t> ids(const TypedCriteria& typed) {
        return search::find(*db, store::Value(1), search::parseCriteria(typed)).ids;
    }

    fixtures::TestDatabase files;
    // Declared after files, so it is destroyed first and the database is closed before the
    // TestDatabase it was opened from goes away.
    std::unique_ptr<store::Database> db;
};

using Ids = std::vector<std::int64_t>;

// Worked order for "nothing": 01/04/2020 (4), 20/03 (3), 15/03 (2), then 10/03 twice, where 6
// comes before 1 as the later entry. "pending" keeps 6 and 1 but not 3, which was annulled while
// pending. "annulled" keeps 4 although it was also declared. "act" 5 matches the code 0000005 of
// operations 2, 4 and 6. The plate "98" matches only as the start of the second half 987.
TEST_F(Search, EachCriterionAloneAndTogetherFindsTheAgentsOperationsNewestFirst) {
    const struct {
        const char* what;
        TypedCriteria typed;
        Ids expected;
    } cases[] = {
        // Newest by date; on one day the later entry first. Agent 2's operation never shows.
        {"nothing", {}, {4, 3, 2, 6, 1}},
        {"receipt", {.receipt = "4711"}, {1}},
        {"receipt of ten digits", {.receipt = "0000004711"}, {1}},
        {"slip stored with its zeros", {.slip = "11"}, {1}},
        {"slip stored without them", {.slip = "0000000012"}, {2}},
        {"plate, first half", {.plate = "abc"}, {1}},
        {"plate, second half", {.plate = "98"}, {3}},
        {"plate, start of a long first half", {.plate = "AB1"}, {2}},
        {"plate, both halves", {.plate = "AB123-CD"}, {2}},
        {"CUIT with its dashes", {.document = "20-12345678-6"}, {3, 1}},
        {"document of a party without type", {.document = "30111111118"}, {4}},
        {"national document", {.document = "12.345.678"}, {6}},
        {"name without accents", {.name = "nunez"}, {3, 1}},
        {"beginnings of words, any order", {.name = "jo NU"}, {3, 1}},
        {"accented words typed plain", {.name = "garcia marq"}, {6}},
        {"a quote in the name", {.name = "o'higgins"}, {6}},
        {"the middle of a word is not its start", {.name = "ez"}, {}},
        {"dates, both ends included", {.from = "15/03/2019", .to = "20/03/2019"}, {3, 2}},
        {"act", {.act = "5"}, {4, 2, 6}},
        {"declaration period", {.period = "03/2019"}, {2}},
        {"pending", {.state = "pendiente"}, {6, 1}},
        {"declared", {.state = "Declarada"}, {2}},
        {"annulled, pending or declared", {.state = "anulada"}, {4, 3}},
        {"name and state", {.name = "nunez", .state = "anulada"}, {3}},
        {"plate and date that miss each other", {.plate = "ABC", .from = "11/03/2019"}, {}},
    };
    for (const auto& c : cases) {
        // Labels any failure inside this iteration with the case's text, so a failed EXPECT_EQ
        // names the criterion that broke.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ids(c.typed), c.expected);
    }
}

// Agent 1's totals are 100.5, 200.25, 999, 50 and 1.25. Leaving out the annulled 3 and 4 gives
// 302.0. The annulled-only search finds two operations yet totals 0.
TEST_F(Search, TheTotalWithheldLeavesTheAnnulledOut) {
    const search::Found all = search::find(*db, store::Value(1), Criteria{});
    EXPECT_EQ(all.ids.size(), 5u);
    EXPECT_DOUBLE_EQ(all.totalWithheld, 100.5 + 200.25 + 1.25);
    const search::Found annulled =
        search::find(*db, store::Value(1), search::parseCriteria({.state = "anulada"}));
    EXPECT_DOUBLE_EQ(annulled.totalWithheld, 0);
}

// The ids are asked out of date order (4, 1, 2), and the rows must come back in that same order
// rather than sorted.
TEST_F(Search, RowsReadInTheOrderAskedWithTheirFirstPartyStateAndPeriod) {
    const Ids asked = {4, 1, 2};
    const std::vector<search::Row> rows = search::readRows(*db, asked);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, 4);
    EXPECT_EQ(rows[0].state, search::State::Annulled);
    EXPECT_EQ(search::stateText(rows[0].state, rows[0].period), "Anulada");
    // Operation 4 has neither plate half, so the joined plate is empty and has no lone dash.
    EXPECT_EQ(rows[0].plate, "");
    EXPECT_EQ(rows[1].firstParty, QString::fromUtf8("NÚÑEZ JOSÉ"));
    EXPECT_EQ(rows[1].plate, "ABC-123");
    EXPECT_EQ(rows[1].date, QDate(2019, 3, 10));
    // The stored receipt 4711 is shown padded to ten digits.
    EXPECT_EQ(search::receiptText(rows[1].receipt), "0000004711");
    EXPECT_EQ(search::stateText(rows[1].state, rows[1].period), "Pendiente");
    EXPECT_EQ(search::stateText(rows[2].state, rows[2].period), "Declarada en 03/2019");
    EXPECT_DOUBLE_EQ(rows[2].totalWithheld, 200.25);
}

// "12345678901" has eleven digits, one over the limit, and "31/02/2019" has the right form but is
// no real date. A from date after the to date is reported on Hasta, not Desde.
TEST(SearchCriteria, AWrongValueNamesItsFieldAndWhatItExpects) {
    const struct {
        TypedCriteria typed;
        const char* message;
    } cases[] = {
        {{.receipt = "47a1"}, "N° Comprobante: ingrese sólo números, hasta 10 dígitos."},
        {{.receipt = "12345678901"}, "N° Comprobante: ingrese sólo números, hasta 10 dígitos."},
        {{.slip = "1-2"}, "N° Recibo: ingrese sólo números, hasta 10 dígitos."},
        {{.plate = "AB%"}, "Patente: ingrese sólo letras y números (por ejemplo ABC123)."},
        {{.document = "20A"}, "N° Documento / CUIT: ingrese sólo números, hasta 11 dígitos."},
        {{.name = "--"}, "Nombre: ingrese al menos una letra o un número del nombre."},
        {{.from = "31/02/2019"}, "Desde: la fecha debe ser válida y tener la forma dd/mm/aaaa."},
        {{.to = "2019-03-01"}, "Hasta: la fecha debe ser válida y tener la forma dd/mm/aaaa."},
        {{.from = "02/03/2019", .to = "01/03/2019"},
         "Hasta: la fecha no puede ser anterior a la de Desde."},
        {{.act = "A1"}, "Actividad: ingrese el código, hasta 7 dígitos."},
        {{.period = "13/2019"}, "Período: debe tener la forma mm/aaaa."},
        {{.period = "3-2019"}, "Período: debe tener la forma mm/aaaa."},
        {{.state = "vigente"}, "Estado: debe ser pendiente, declarada o anulada."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            search::parseCriteria(c.typed);
            // Reached only if parseCriteria returned, which here means a bad value was accepted.
            ADD_FAILURE() << "accepted";
        } catch (const search::InputError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

// The tables a plan reads from end to end.
QStringList scannedTables(store::Database& db, const search::SearchSql& sql) {
    // prepareSql picks the connection group and the statement text actually run, so the plan is
    // asked of that connection for that text, not of the raw sql.text.
    const store::PreparedSql prepared = store::prepareSql(db, sql.text);
    store::Statement plan(db.connection(prepared.group),
                          QStringLiteral("EXPLAIN QUERY PLAN ") + prepared.sql);
    // Matches both the older "SCAN TABLE x" and the newer "SCAN x" forms of SQLite's plan detail.
    // It is static so the pattern is compiled once.
    static const QRegularExpression scan(QStringLiteral("^SCAN (?:TABLE )?(\\w+)"));
    QStringList out;
    while (plan.step()) {
        // Column 3 of an EXPLAIN QUERY PLAN row is its detail text.
        const QString detail = plan.column(3).asText();
        const auto m = scan.match(detail);
        // The document types in use and a constant row are results, not tables.
        if (m.hasMatch() && m.captured(1) != QLatin1String("tipos_doc") &&
            m.captured(1) != QLatin1String("CONSTANT"))
            out << detail;
    }
    return out;
}

// A case with an empty expected scan passes only when the plan reads no table whole. The name case
// may read exactly one table, the parties, aliased r.
TEST_F(Search, IndexedCriteriaReadNoTableWholeAndTheNameReadsOnlyTheParties) {
    const struct {
        const char* what;
        TypedCriteria typed;
        QString scanned; // the one table read whole; empty for none
    } cases[] = {
        {"receipt", {.receipt = "4711"}, {}},
        {"slip", {.slip = "11"}, {}},
        {"document", {.document = "20123456786"}, {}},
        {"period", {.period = "03/2019"}, {}},
        // 40,000 parties are read rather than the operations; the operations are reached
        // through the parties found.
        {"name", {.name = "nunez"}, "r"},
        {"plate, one half", {.plate = "A"}, {}},
        {"plate, both halves", {.plate = "ABC123"}, {}},
        {"date", {.from = "01/01/2019"}, {}},
        {"date range", {.from = "01/01/2019", .to = "31/12/2019"}, {}},
        // The newest are read from the end of the date index, no further than the page.
        {"nothing", {}, "o USING INDEX indx_fecha_operacion"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList scans =
            scannedTables(*db, search::searchSql(store::Value(1), search::parseCriteria(c.typed)));
        if (c.scanned.isEmpty()) {
            EXPECT_EQ(scans, QStringList());
        } else {
            // Exactly one full scan is allowed. The message joins every scan found, so an extra
            // one shows in the failure.
            ASSERT_EQ(scans.size(), 1) << scans.join(" | ").toStdString();
            EXPECT_TRUE(scans.front().startsWith(QStringLiteral("SCAN ") + c.scanned))
                << scans.front().toStdString();
        }
    }
    // The newest need no sorting of what the index already holds in order.
    const store::PreparedSql empty =
        store::prepareSql(*db, search::searchSql(store::Value(1), Criteria{}).text);
    // SQLite shows a sort it must do itself as "USE TEMP B-TREE". Its absence means the rows come
    // in index order and the page can stop early.
    store::Statement plan(db->connection(empty.group),
                          QStringLiteral("EXPLAIN QUERY PLAN ") + empty.sql);
    while (plan.step())
        EXPECT_FALSE(plan.column(3).asText().contains(QStringLiteral("TEMP B-TREE")))
            << plan.column(3).asText().toStdString();
}

// The operations the complete statement finds, newest first, and their total withheld.
search::Found completeSearch(store::Database& db, const Criteria& c) {
    // The reference search: the Complete plan is run directly as one statement, with no paging, so
    // its ids and total are what every other way of searching must reproduce.
    const search::SearchSql sql = search::planSql(store::Value(1), c, search::Plan::Complete);
    store::Query q(db, sql.text);
    for (const auto& [name, value] : sql.params)
        q.setParam(name, value);
    search::Found out;
    long double total = 0;
    for (q.open(); !q.eof(); q.next()) {
        // Column 0 is the operation id. A nonzero column 1 decides whether column 2's amount
        // counts toward the total.
        out.ids.push_back(q.value(0).asInt());
        if (q.value(1).asInt() != 0) total += q.value(2).asFloat();
    }
    // The sum is kept in long double and then rounded to cents: 100.5 + 200.25 + 1.25 gives
    // 302.00.
    out.totalWithheld = std::round(static_cast<double>(total) * 100) / 100;
    return out;
}

// Same shape as Search, over the 610 operations of manyMatchesRows.
class ManyMatches : public ::testing::Test {
protected:
    ManyMatches() {
        fixtures::loadDeclarationRows(files, fixtures::manyMatchesRows());
        db = files.open();
    }
    fixtures::TestDatabase files;
    std::unique_ptr<store::Database> db;
};

// However a search goes, a page first or all at once, in slices or to the end, it finds what
// the complete statement finds, in its order, with its total.
TEST_F(ManyMatches, TheFirstPageAndTheRestEqualTheCompleteSearch) {
    using search::Plan;
    using Plans = std::vector<Plan>;
    const struct {
        const char* what;
        TypedCriteria typed;
        Plans plans;    // the statements run for the first page
        bool pageFirst; // whether the rest is still to come after it
    } cases[] = {
        // A third of the operations: the quick walk fills the page within a few rows.
        {"common name", {.name = "sosa"}, {Plan::QuickWalk}, true},
        // One in five: the quick walk meets a few, the walk reads the parties once and fills
        // the page.
        {"name of one operation in five", {.name = "mediana"}, {Plan::QuickWalk, Plan::Walk}, true},
        // Three operations: the quick walk meets none and gives way at once.
        {"rare name", {.name = "rareza"}, {Plan::QuickWalk, Plan::Complete}, false},
        {"common name in a few days",
         {.name = "sosa", .from = "01/02/2018", .to = "10/02/2018"},
         {Plan::QuickWalk},
         false},
        // About fifty in 600: the walk reaches the end with them all.
        {"common name and pending",
         {.name = "sosa", .state = "pendiente"},
         {Plan::QuickWalk, Plan::Walk},
         false},
        {"declared", {.state = "declarada"}, {Plan::Walk}, true},
        // Twelve annulled in 600: the walk reaches the end with them all.
        {"annulled", {.state = "anulada"}, {Plan::Walk}, false},
        // Criteria with indexes of their own never walk.
        {"name and period", {.name = "sosa", .period = "03/2019"}, {Plan::Complete}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Criteria criteria = search::parseCriteria(c.typed);
        const search::Found expected = completeSearch(*db, criteria);
        // An empty reference would make the page and prefix checks below pass with nothing to
        // compare.
        ASSERT_FALSE(expected.ids.empty());

        // Building the run already executes the stages for the first page, so stages() and ids()
        // can be checked before any call to more().
        search::SearchRun run(*db, store::Value(1), criteria);
        Plans plans;
        for (const auto& stage : run.stages())
            plans.push_back(stage.plan);
        EXPECT_EQ(plans, c.plans);
        EXPECT_EQ(run.done(), !c.pageFirst);
        // For "rare name" the reference holds 3 ids, so the page to check is 3, not
        // kFirstPageRows.
        const std::size_t page = std::min(expected.ids.size(), search::SearchRun::kFirstPageRows);
        ASSERT_GE(run.ids().size(), page);
        // Whatever the first page holds must be the start of the reference order.
        EXPECT_TRUE(std::equal(run.ids().begin(), run.ids().end(), expected.ids.begin(),
                               expected.ids.begin() + run.ids().size()));
        // In slices small enough to stop within a day's operations, as the screen goes on.
        while (!run.more(5)) {
        }
        EXPECT_EQ(run.ids(), expected.ids);
        EXPECT_DOUBLE_EQ(run.totalWithheld(), expected.totalWithheld);

        // find must agree with the reference for every case, whichever plans it takes.
        const search::Found found = search::find(*db, store::Value(1), criteria);
        EXPECT_EQ(found.ids, expected.ids);
        EXPECT_DOUBLE_EQ(found.totalWithheld, expected.totalWithheld);
    }
}

// The command writes a line for every operation the walk finds, on past the first page.
TEST_F(ManyMatches, BuscarWritesEveryOperationFoundInOrder) {
    // The reference is computed while the test's database is still open.
    const search::Found expected = completeSearch(*db, search::parseCriteria({.name = "sosa"}));
    // Closes the test's own database before the admin process opens the same folder.
    db.reset();
    const fixtures::AdminRun r =
        fixtures::runAdmin({"buscar", "--dir", files.dir(), "--nombre", "sosa"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    std::vector<std::int64_t> ids;
    // Each non-empty output line must parse as one JSON object carrying operacion_id.
    for (const QByteArray& line : r.out.trimmed().split('\n'))
        ids.push_back(QJsonDocument::fromJson(line).object()["operacion_id"].toInteger());
    EXPECT_EQ(ids, expected.ids);
}

// The walks read the date index backwards and never sort: each row comes as it is met.
TEST_F(ManyMatches, TheWalksGoThroughTheDateIndexWithoutSorting) {
    // A from date gives the walks a lower bound, which shows in the plan as the range
    // (Fecha_operacion>?) on the date index.
    const Criteria criteria = search::parseCriteria({.name = "sosa", .from = "01/01/2018"});
    for (const search::Plan plan : {search::Plan::QuickWalk, search::Plan::Walk}) {
        const store::PreparedSql prepared =
            store::prepareSql(*db, search::planSql(store::Value(1), criteria, plan).text);
        store::Statement explain(db->connection(prepared.group),
                                 QStringLiteral("EXPLAIN QUERY PLAN ") + prepared.sql);
        QStringList details;
        while (explain.step())
            details << explain.column(3).asText();
        const QString all = details.join(QStringLiteral(" | "));
        EXPECT_TRUE(
            all.contains(QStringLiteral("o USING INDEX indx_fecha_operacion (Fecha_operacion>?)")))
            << all.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral("TEMP B-TREE"))) << all.toStdString();
        // The quick walk reads no register whole; the walk reads the parties once.
        EXPECT_EQ(all.contains(QStringLiteral("SCAN r")), plan == search::Plan::Walk)
            << all.toStdString();
    }
}

// The halves are compared as LIKE compares them, whatever the case they were stored in and
// wherever the typed plate splits between them.
TEST_F(Search, APlateIsFoundByEitherHalfOrAcrossThemInAnyCase) {
    // Operation 6 gets lower-case halves 'xz9' and 'q1', so the cases below check case-insensitive
    // matching against stored lower case.
    store::Statement lower(db->connection(store::Group::Agent),
                           QStringLiteral("UPDATE TOperaciones SET Col01 = 'xz9', Col02 = 'q1' "
                                          "WHERE Operacion_id = 6"));
    lower.exec();
    const struct {
        const char* typed;
        Ids expected;
    } cases[] = {
        {"XZ", {6}},   {"xz9q", {6}},   {"Q1", {6}}, {"XZ9Q1", {6}}, {"XZ9Q12", {}}, {"ABC1", {1}},
        {"AB12", {2}}, {"AB123C", {2}}, {"B", {}},   {"Z", {}},      {"9", {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ids({.plate = c.typed}), c.expected);
    }
}

// The CSV carries a UTF-8 byte order mark, ";" separators, CRLF line ends and a decimal comma. A
// field holding ";" or quotes is quoted, with each quote doubled.
TEST(SearchFiles, CsvIsForASpanishSpreadsheetAndJsonIsOneObjectALine) {
    search::Row r;
    r.id = 9;
    r.date = QDate(2019, 3, 10);
    r.receipt = 4711;
    r.slip = "0000000011";
    r.act = "0000001";
    r.plate = "ABC-123";
    r.firstParty = "PEREZ; \"EL TURCO\"";
    r.totalWithheld = 1234.5;
    r.state = search::State::Declared;
    r.period = search::Period{2019, 3};
    EXPECT_EQ(search::csvHeader(), QByteArray("\xEF\xBB\xBF") +
                                       "Fecha;N° Comprobante;N° Recibo;Actividad;Patente;"
                                       "Primera Parte;Total Retenido;Estado;Período\r\n");
    // The receipt 4711 is padded to ten digits, while the slip is written as stored.
    EXPECT_EQ(search::csvLine(r), QByteArray("10/03/2019;0000004711;0000000011;0000001;ABC-123;"
                                             "\"PEREZ; \"\"EL TURCO\"\"\";1234,50;declarada;"
                                             "03/2019\r\n"));
    const QByteArray json = search::jsonLine(r);
    ASSERT_TRUE(json.endsWith('\n'));
    EXPECT_EQ(json.count('\n'), 1);
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(o["comprobante"].toString(), "0000004711");
    EXPECT_EQ(o["primera_parte"].toString(), "PEREZ; \"EL TURCO\"");
    EXPECT_EQ(o["total_retenido"].toDouble(), 1234.5);
    EXPECT_EQ(o["periodo"].toString(), "03/2019");
}

TEST_F(Search, TheCsvFileHoldsTheFoundRowsInOrderOrIsNotWrittenAtAll) {
    QTemporaryDir out;
    const QString path = QDir(out.path()).filePath("operaciones.csv");
    // Plate "AB" starts both ABC (operation 1) and AB123 (operation 2), and they are found newest
    // first: 2, then 1.
    const search::Found found =
        search::find(*db, store::Value(1), search::parseCriteria({.plate = "AB"}));
    search::writeCsvFile(*db, found.ids, path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Operation 2's slip is stored as "12" and is written unpadded. Pending operation 1 has no
    // period, so its line ends in an empty field.
    EXPECT_EQ(f.readAll(),
              search::csvHeader() +
                  "15/03/2019;0000004712;12;0000005;AB123-CD;PEREZ JUAN;200,25;declarada;03/2019"
                  "\r\n10/03/2019;0000004711;0000000011;0000001;ABC-123;NÚÑEZ JOSÉ;100,50;"
                  "pendiente;\r\n");
    const QString nowhere = QDir(out.path()).filePath("no/existe.csv");
    try {
        // The folder "no" does not exist, so the write must throw store::EngineError and leave no
        // file behind.
        search::writeCsvFile(*db, found.ids, nowhere);
        ADD_FAILURE() << "written";
    } catch (const store::EngineError& e) {
        EXPECT_TRUE(e.message().startsWith("No se pudo escribir el archivo")) << e.what();
    }
    EXPECT_FALSE(QFile::exists(nowhere));
}

// Needs pdftotext on the PATH. "-" sends the text to standard output, and -layout keeps the lines
// in page order. If the process fails to start, the result is empty and the contains checks fail.
QString pdfText(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Shares Search's database and runs the admin command over its folder.
class SearchCommands : public Search {
protected:
    fixtures::AdminRun admin(QStringList args) {
        // Index 0 is the command name, so "--dir" and the folder go right after it and before the
        // command's own options.
        args.insert(1, QStringLiteral("--dir"));
        args.insert(2, files.dir());
        return fixtures::runAdmin(args);
    }
};

TEST_F(SearchCommands, BuscarWritesJsonLinesOrTheCsvAndNamesAWrongField) {
    fixtures::AdminRun r = admin({"buscar", "--nombre", "nunez"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    // Operation 3 (20/03) comes before operation 1 (10/03), newest first, and is shown as
    // annulled.
    EXPECT_EQ(QJsonDocument::fromJson(lines[0]).object()["comprobante"].toString(), "0000004713");
    EXPECT_EQ(QJsonDocument::fromJson(lines[0]).object()["estado"].toString(), "anulada");
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object()["patente"].toString(), "ABC-123");

    r = admin({"buscar", "--patente", "abc", "--csv"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, search::csvHeader() +
                         "10/03/2019;0000004711;0000000011;0000001;ABC-123;NÚÑEZ JOSÉ;100,50;"
                         "pendiente;\r\n");

    // A malformed date must fail with status 1 and its message on standard error, with nothing on
    // standard output.
    r = admin({"buscar", "--desde", "31/02/2019"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("Desde: la fecha debe ser válida")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

TEST_F(SearchCommands, DuplicadoReprintsTheCommittedReceiptMarkedAndCrossedWhenAnnulled) {
    QTemporaryDir out;
    const QString pdf = QDir(out.path()).filePath("dup.pdf");
    // Receipt 4711 is also operation 5's, but that belongs to agent 2, and the slip checked is
    // operation 1's. With no --copia given, both copies are printed, the contributors' first.
    fixtures::AdminRun r = admin({"duplicado", "--comprobante", "4711", "--pdf", pdf});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QString text = pdfText(pdf);
    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
    EXPECT_TRUE(text.contains("DUPLICADO"));
    EXPECT_TRUE(text.contains("Emitido el " + today));
    EXPECT_TRUE(text.contains("0000004711"));
    EXPECT_TRUE(text.contains("0000000011")); // the slip of the committed row
    EXPECT_TRUE(text.contains(QString::fromUtf8("NÚÑEZ JOSÉ")));
    EXPECT_TRUE(text.contains("PEREZ JUAN"));
    EXPECT_TRUE(text.contains("ABC-123"));
    EXPECT_FALSE(text.contains("ANULADO"));
    const qsizetype contributors = text.indexOf("Para el/los Contribuyente/s.");
    ASSERT_GE(contributors, 0);
    EXPECT_GT(text.indexOf("Para el Agente."), contributors);

    // Operation 3 is annulled, so the duplicate carries ANULADO, and --copia agente leaves out the
    // contributors' copy.
    r = admin({"duplicado", "--comprobante", "4713", "--copia", "agente", "--pdf", pdf});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    text = pdfText(pdf);
    EXPECT_TRUE(text.contains("ANULADO"));
    EXPECT_TRUE(text.contains("Para el Agente."));
    EXPECT_FALSE(text.contains("Para el/los Contribuyente/s."));

    r = admin({"duplicado", "--comprobante", "9999", "--pdf", pdf});
    EXPECT_EQ(r.status, 1);
    // A missing receipt is reported padded to ten digits, with status 1.
    EXPECT_TRUE(r.err.contains(QString::fromUtf8("no existe el comprobante N° 0000009999")))
        << r.err.toStdString();
}

} // namespace
