// SPDX-License-Identifier: GPL-3.0-or-later
// What a post, an edit and a delete cost as the table grows, counted in rows the engine hands
// back (never timed), and the key list kept in place agreeing with a fresh read of the view.
#include "fixtures/TestDatabase.h"
#include "store/Connection.h"
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/Table.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <functional>
#include <string>
#include <vector>

using store::Statement;
using store::Table;
using store::Value;

namespace {

// Rows read by the statements that `action` runs.
std::uint64_t rowsRead(const std::function<void()>& action) {
    const std::uint64_t before = Statement::rowsStepped();
    action();
    return Statement::rowsStepped() - before;
}

// Operations of agent 1 numbered 2, 4, 6, ... so a new number can land anywhere. Each has an
// act and a vehicle type, as a real one does, so its lookups read what they always read.
std::unique_ptr<store::Database> operationsDatabase(fixtures::TestDatabase& db, int count) {
    db.load("TActividades", "Codigo_actividad,Descripcion,Alicuota,Minimo,Periodo_desde\n"
                            "0000001,Transferencia,1,0,200001\n");
    db.load("TTipos_Automotores", "TIPO_AUTOMOTOR,TABLA,DESCRIPCION\nAU,1,AUTOMOVIL\n");
    auto conn = db.open();
    store::Query fill(
        *conn, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < :count) INSERT INTO TOperaciones (Agente_id, "
                              "Numero_comprobante, Codigo_actividad, Tipo_automotor) "
                              "SELECT 1, 2 * i, '0000001', 'AU' FROM n"));
    fill.setParam("count", count);
    fill.execSql();
    return conn;
}

struct Costs {
    std::uint64_t appendLast, appendMiddle, editInPlace, editMoving, remove, bookmark;
};

// Posts a new operation of agent 1 with that number.
void postOperation(Table& t, int number) {
    t.append();
    t.setValues({{"Agente_id", 1},
                 {"Numero_comprobante", number},
                 {"Codigo_actividad", "0000001"},
                 {"Tipo_automotor", "AU"}});
    t.post();
}

Costs measure(int count) {
    fixtures::TestDatabase db;
    auto conn = operationsDatabase(db, count);
    Table t(*conn, store::tableDef("TOperaciones"));
    t.open();
    const auto post = [&](int number) { postOperation(t, number); };
    Costs c{};
    c.appendLast = rowsRead([&] { post(2 * count + 2); });
    EXPECT_EQ(t.recNo(), count + 1);
    c.appendMiddle = rowsRead([&] { post(count + 1); });
    EXPECT_EQ(t.recNo(), (count + 1) / 2 + 1);
    c.editInPlace = rowsRead([&] {
        t.edit();
        t.field("Base_imponible").setValue(100.0);
        t.post();
    });
    c.editMoving = rowsRead([&] {
        t.edit();
        t.field("Numero_comprobante").setValue(1);
        t.post();
    });
    EXPECT_EQ(t.recNo(), 1);
    const Table::Bookmark last = [&] {
        t.last();
        return t.bookmark();
    }();
    t.first();
    c.remove = rowsRead([&] { t.remove(); });
    c.bookmark = rowsRead([&] { EXPECT_TRUE(t.gotoBookmark(last)); });
    EXPECT_EQ(t.recordCount(), count + 1);
    return c;
}

// A view read afresh, for comparison with one kept up to date in place.
std::vector<std::int64_t> freshKeys(store::Database& conn, const Table& kept) {
    Table fresh(conn, kept.def());
    fresh.setIndexName(kept.indexName());
    fresh.setFilter(kept.filterText());
    fresh.setFiltered(kept.isFiltered());
    fresh.open();
    std::vector<std::int64_t> keys;
    for (fresh.first(); !fresh.eof(); fresh.next())
        keys.push_back(fresh.bookmark());
    return keys;
}

std::vector<std::int64_t> keysOf(Table& t) {
    const Table::Bookmark here = t.bookmark();
    std::vector<std::int64_t> keys;
    for (t.first(); !t.eof(); t.next())
        keys.push_back(t.bookmark());
    if (here != 0) t.gotoBookmark(here);
    return keys;
}

} // namespace

TEST(TableScale, APostAtAQuarterMillionRowsReadsAsFewRowsAsAtAHundred) {
    const Costs small = measure(100);
    const Costs large = measure(250000);
    const auto within = [](const char* what, std::uint64_t atLarge, std::uint64_t atSmall) {
        SCOPED_TRACE(what);
        ::testing::Test::RecordProperty(what,
                                        std::to_string(atSmall) + " -> " + std::to_string(atLarge));
        EXPECT_LE(atLarge, 2 * atSmall) << atLarge << " rows against " << atSmall;
    };
    within("append last", large.appendLast, small.appendLast);
    within("append in the middle", large.appendMiddle, small.appendMiddle);
    within("edit in place", large.editInPlace, small.editInPlace);
    within("edit moving the row", large.editMoving, small.editMoving);
    within("delete", large.remove, small.remove);
    within("bookmark", large.bookmark, small.bookmark);
}

// Orders with nulls, repeated values, accents and a filter: after every post and delete the
// list kept in place is the one a re-read gives.
TEST(TableScale, KeysKeptInPlaceMatchAFreshReadOfTheView) {
    fixtures::TestDatabase db;
    db.load("TRetenidos", "Retenido_id,Razon_social,Tipo_doc,Cuit_doc,Importado\n"
                          "1,ÑANDÚ,C,20000000001,S\n"
                          "2,,C,20000000002,S\n"
                          "3,nuñez,D,20000000003,N\n"
                          "4,ÁLVAREZ,C,20000000004,S\n");
    auto conn = db.open();
    const QStringList names = {"ÁLVAREZ", "alvarez", "NUÑEZ", "NUNEZ", "ÑANDÚ", "ZÚÑIGA", "", "A"};
    QRandomGenerator random(11);
    for (const char* index : {"indx_razon_social", "indx_documento", ""}) {
        for (const bool filtered : {false, true}) {
            SCOPED_TRACE(std::string(index) + (filtered ? " filtered" : ""));
            Table t(*conn, store::tableDef("TRetenidos"));
            t.setIndexName(QString::fromLatin1(index));
            t.setFilter("Importado = 'S'");
            t.setFiltered(filtered);
            t.open();
            for (int step = 0; step < 40; ++step) {
                const int what = random.bounded(3);
                if (what == 0 || t.isEmpty()) {
                    t.append();
                    t["Cuit_doc"].setValue(
                        QString::number(30000000000LL + random.bounded(1 << 30)));
                } else {
                    const std::vector<std::int64_t> keys = keysOf(t);
                    const auto at = random.bounded(static_cast<int>(keys.size()));
                    ASSERT_TRUE(t.gotoBookmark(keys[at]));
                    ASSERT_EQ(t.recNo(), at + 1);
                    if (what == 2) {
                        t.remove();
                        ASSERT_EQ(keysOf(t), freshKeys(*conn, t));
                        continue;
                    }
                    t.edit();
                }
                const QString name = names[random.bounded(names.size())];
                t["Razon_social"].setValue(name.isEmpty() ? Value() : Value(name));
                t["Tipo_doc"].setValue(random.bounded(2) ? "C" : "D");
                const bool accepted = random.bounded(3) != 0;
                t["Importado"].setValue(accepted ? "S" : "N");
                const Value cuit = t["Cuit_doc"].value();
                t.post();
                ASSERT_EQ(keysOf(t), freshKeys(*conn, t)) << "step " << step;
                if (!filtered || accepted) // the cursor stays on the posted row while in view
                    EXPECT_EQ(t["Cuit_doc"].value().asText(), cuit.asText());
            }
        }
    }
}

TEST(TableScale, AQueryReadsItsRowsAsTheCursorReachesThem) {
    fixtures::TestDatabase db;
    auto conn = operationsDatabase(db, 5000);
    store::Query q(*conn, "select Operacion_id, Numero_comprobante from TOperaciones "
                          "where Agente_id = :agente order by Numero_comprobante desc");
    q.setParam("agente", 1);
    EXPECT_LE(rowsRead([&] { q.open(); }), 2u);
    EXPECT_EQ(q.value("Numero_comprobante").asInt(), 10000);
    EXPECT_EQ(q.recordCount(), 5000);
    int seen = 0;
    std::int64_t previous = 10002;
    for (; !q.eof(); q.next()) {
        EXPECT_LT(q.value("Numero_comprobante").asInt(), previous);
        previous = q.value("Numero_comprobante").asInt();
        ++seen;
    }
    EXPECT_EQ(seen, 5000);
    EXPECT_TRUE(q.value("Numero_comprobante").isNull());
    q.first();
    EXPECT_EQ(q.value("Numero_comprobante").asInt(), 10000);
    EXPECT_FALSE(q.isEmpty());

    q.setParam("agente", 2);
    q.open();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.recordCount(), 0);

    // Counted before its rows are read, a closing ";" and all.
    store::Query two(*conn, "select Operacion_id from TOperaciones where Numero_comprobante "
                            "<= 4 order by 1;  ");
    two.open();
    EXPECT_EQ(two.recordCount(), 2);

    // Rows not yet read go with their connection: reading on is an error, never a crash.
    q.setParam("agente", 1);
    q.open();
    q.next();
    conn->close();
    EXPECT_THROW(q.next(), store::EngineError);
}

// A table that is opened reads nothing until its row is asked for, and then its first row
// only; a row posted to it, found in it or refreshed lands where a full read would put it
// once the key list is read.
TEST(TableScale, AViewNeverBrowsedReadsOnlyItsFirstRow) {
    fixtures::TestDatabase db;
    auto conn = operationsDatabase(db, 1000); // numbers 2, 4, ..., 2000
    const auto opened = [&] {
        auto t = std::make_unique<Table>(*conn, store::tableDef("TOperaciones"));
        EXPECT_EQ(rowsRead([&] { t->open(); }), 0u);
        return t;
    };
    {
        auto t = opened();
        EXPECT_TRUE(t->bof());
        EXPECT_FALSE(t->eof());
        EXPECT_EQ(t->recNo(), 1);
        EXPECT_EQ(t->field("Numero_comprobante").value().asInt(), 2);
    }
    struct Case {
        const char* what;
        std::function<void(Table&)> act;
        int number; // of the row the cursor must show
        int recNo;
    };
    const std::vector<Case> cases = {
        {"posted last", [](Table& t) { postOperation(t, 2002); }, 2002, 1001},
        {"posted first", [](Table& t) { postOperation(t, 1); }, 1, 1},
        {"posted between", [](Table& t) { postOperation(t, 1001); }, 1001, 502},
        {"found",
         [](Table& t) {
             ASSERT_TRUE(t.findKey({Value(1), Value(1000)}));
         },
         1000, 0},
        {"refreshed on a found row",
         [](Table& t) {
             ASSERT_TRUE(t.locate("Numero_comprobante", 600));
             t.refresh();
         },
         600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = opened();
        EXPECT_LE(rowsRead([&] { c.act(*t); }), 60u);
        EXPECT_EQ(t->field("Numero_comprobante").value().asInt(), c.number);
        const int count = t->recordCount(); // reads the key list
        const int position = t->recNo();
        if (c.recNo > 0) {
            EXPECT_EQ(position, c.recNo);
        }
        EXPECT_EQ(t->keyAt(position - 1), t->bookmark());
        EXPECT_EQ(count, static_cast<int>(freshKeys(*conn, *t).size()));
        EXPECT_EQ(keysOf(*t), freshKeys(*conn, *t));
    }
}
