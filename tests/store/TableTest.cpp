// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Table.h"
#include "fixtures/TestDatabase.h"
#include "store/Query.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <string>
#include <utility>
#include <vector>

using store::Abort;
using store::EngineError;
using store::Field;
using store::Table;
using store::Value;

namespace {

// The code of the EngineError that `action` raises; -1 when it raises none.
template <typename Action> int engineCode(Action&& action) {
    // Only EngineError is caught here. Any other exception, such as Abort, leaves the helper and
    // reaches the caller. That is why the tests still check Abort with EXPECT_THROW, and only
    // check engine errors through the returned code.
    try {
        action();
    } catch (const EngineError& e) {
        return e.code();
    }
    return -1;
}

// A null value prints as the word "null", which lets an expected string mark an empty field. A
// text field holding "null" would print the same way.
std::string text(const Value& v) {
    return v.isNull() ? "null" : v.asText().toStdString();
}

// One field over the rows of the view, in order: "1,2,null".
std::string column(Table& t, const QString& field) {
    // The walk goes through the view the table currently shows, so a filter or a master link
    // limits which rows appear. It moves the table's own cursor, so the current row afterwards is
    // not the one the caller had. An empty view gives an empty string.
    std::string out;
    for (t.first(); !t.eof(); t.next())
        out += (out.empty() ? "" : ",") + text(t[field].value());
    return out;
}

using Row = std::vector<std::pair<QString, Value>>;

// Fields are assigned one at a time, in the row's order. If an assignment throws, the loop stops
// and the later fields keep their old values.
void setRow(Table& t, const Row& row) {
    for (const auto& [name, value] : row)
        t[name].setValue(value);
}

// Row 1 (ANA) has Tipo_doc C with an 11-digit document, and row 2 (BETO) has D with 8 digits. The
// key tests repeat the pair C, 20123456786 to collide with row 1.
const QByteArray kRetenidos = "Retenido_id,Razon_social,Tipo_doc,Cuit_doc\n"
                              "1,ANA,C,20123456786\n"
                              "2,BETO,D,30111222\n";

// Two agents, 1 and 2, used as master rows by the detail and reference tests.
const QByteArray kAgentes = "Agente_id,Razon_social\n"
                            "1,PRIMERO\n"
                            "2,SEGUNDO\n";

// Each test loads its rows into db first and then calls open(). The connection is made from db, so
// rows loaded after open() are not part of what the test expects to read.
class TableDb : public ::testing::Test {
protected:
    // Opens the database after the test has loaded its rows.
    void open() { conn = db->open(); }
    // Builds a Table from the named definition without opening it. It dereferences conn, which
    // stays null until open() has run.
    std::unique_ptr<Table> table(const char* name) {
        return std::make_unique<Table>(*conn, store::tableDef(name));
    }
    // For tests that need no handlers installed before the table opens.
    std::unique_ptr<Table> opened(const char* name) {
        auto t = table(name);
        t->open();
        return t;
    }

    // A new empty database, for the next case of a table of cases.
    void fresh() {
        // The connection came from the old database, so it is released before that database is
        // replaced.
        conn.reset();
        db = std::make_unique<fixtures::TestDatabase>();
    }

    // Each fixture instance starts with its own empty database.
    std::unique_ptr<fixtures::TestDatabase> db = std::make_unique<fixtures::TestDatabase>();
    std::unique_ptr<store::Database> conn;
};

// Empty subclasses that only give each group of tests its own suite name; all of them share the
// TableDb setup.
struct TableEvents : TableDb {};
struct TableKeys : TableDb {};
struct TableReferences : TableDb {};
struct TableMasterDetail : TableDb {};
struct TableFilter : TableDb {};
struct TableLookups : TableDb {};
struct TableTypedFields : TableDb {};
struct TableEditing : TableDb {};
struct TableCursor : TableDb {};
struct TableOpen : TableDb {};

} // namespace

// ---- field events and calculated fields ---------------------------------------------

TEST_F(TableEvents, ValidateAbortKeepsOldValueAndChangeRunsAfterStore) {
    // onValidate is called with the stored value (through f) and the incoming one (v). An Abort
    // from it leaves the old value and the unmodified state in place. onChange is called only
    // after a value is stored, so it sees ANALIA and never sees MAL.
    db->load("TRetenidos", kRetenidos);
    open();
    auto t = opened("TRetenidos");
    ASSERT_TRUE(t->locate("Retenido_id", 1));
    std::vector<std::string> log;
    Field& name = t->field("Razon_social");
    name.onValidate = [&](Field& f, const Value& v) {
        log.push_back("validate " + text(f.value()) + "->" + text(v));
        if (v.asText() == "MAL") throw Abort{};
    };
    name.onChange = [&](Field& f) { log.push_back("change " + text(f.value())); };

    t->edit();
    // The refused assignment logs only "validate ANA->MAL", with no change entry.
    EXPECT_THROW(name.setText("MAL"), Abort);
    EXPECT_EQ(name.asText(), "ANA");
    EXPECT_FALSE(t->isModified());
    name.setText("ANALIA");
    EXPECT_TRUE(t->isModified());
    EXPECT_EQ(log, (std::vector<std::string>{"validate ANA->MAL", "validate ANA->ANALIA",
                                             "change ANALIA"}));
}

// onCalcFields is installed before open, so it also runs for rows loaded on open. Each field
// assignment recomputes the total, with the table in the CalcFields state during the call and back
// in Insert afterwards. Trace: an unset Intereses counts as 0, so 100 gives 100; then 100 + 12.5 =
// 112.5; then 50 + 12.5 = 62.5.
TEST_F(TableEvents, CalculatedFieldsFollowEveryDataChange) {
    open();
    auto t = table("TOperaciones_temp");
    std::vector<Table::State> statesSeen;
    t->onCalcFields = [&](Table& self) {
        statesSeen.push_back(self.state());
        self["Total_retenido"].setValue(self["Impuesto_sellos"].asFloat() +
                                        self["Intereses"].asFloat());
    };
    t->open();
    t->append();
    t->field("Impuesto_sellos").setValue(100.0);
    EXPECT_DOUBLE_EQ(t->field("Total_retenido").asFloat(), 100.0);
    t->field("Intereses").setText("12.5");
    EXPECT_DOUBLE_EQ(t->field("Total_retenido").asFloat(), 112.5);
    t->field("Impuesto_sellos").setValue(50.0);
    EXPECT_DOUBLE_EQ(t->field("Total_retenido").asFloat(), 62.5);
    EXPECT_EQ(t->state(), Table::State::Insert);
    for (Table::State s : statesSeen)
        EXPECT_EQ(s, Table::State::CalcFields);

    // Not stored: the posted row computes it again from what was written.
    t->post();
    t->close();
    t->open();
    EXPECT_DOUBLE_EQ(t->field("Total_retenido").asFloat(), 62.5);
}

// setValues assigns several fields and runs the calculation once for the whole batch: 100 + 5 =
// 105, with computations equal to 1.
TEST_F(TableEvents, SeveralFieldsAssignedTogetherAreComputedOnce) {
    open();
    auto t = table("TOperaciones_temp");
    int computations = 0;
    t->onCalcFields = [&](Table& self) {
        ++computations;
        self["Total_retenido"].setValue(self["Impuesto_sellos"].asFloat() +
                                        self["Intereses"].asFloat());
    };
    t->open();
    t->append();
    // open and append may already have run the handler, so the counter is reset to count only the
    // batch.
    computations = 0;
    t->setValues({{"Impuesto_sellos", store::Value(100.0)}, {"Intereses", store::Value(5.0)}});
    EXPECT_EQ(computations, 1);
    EXPECT_DOUBLE_EQ(t->field("Total_retenido").asFloat(), 105.0);

    // A refused value stops the assignment and later changes compute as before.
    t->field("Intereses").onValidate = [](store::Field&, const store::Value& v) {
        if (v.asFloat() < 0) throw store::Abort{};
    };
    // The batch is refused at Intereses, but Impuesto_sellos already holds 10. So setting
    // Intereses to 1.0 afterwards gives 10 + 1 = 11, not 100 + 1.
    EXPECT_THROW(
        t->setValues({{"Impuesto_sellos", store::Value(10.0)}, {"Intereses", store::Value(-1.0)}}),
        store::Abort);
    t->field("Intereses").setValue(1.0);
    EXPECT_DOUBLE_EQ(t->field("Total_retenido").asFloat(), 11.0);
}

// The events are traced in order. Open fires afterScroll ANA with no beforeScroll. next adds
// beforeScroll ANA and afterScroll BETO. append leaves BETO, runs onNewRecord, then fires
// afterScroll NUEVA. The refused post logs beforePost only, and the second post adds beforePost
// and afterPost. cancel fires afterCancel. remove of the new row fires beforeScroll NUEVA, then
// afterDelete and afterScroll, both already on BETO.
TEST_F(TableEvents, BeforePostAbortKeepsTheRowAndEachOperationFiresItsEvent) {
    db->load("TRetenidos", kRetenidos);
    open();
    auto t = table("TRetenidos");
    std::vector<std::string> log;
    bool refuse = true;
    // Each label is a string literal, so the captured pointer stays valid for as long as the
    // handlers exist.
    const auto note = [&](const char* what) {
        return [&log, what](Table& self) {
            log.push_back(what + (" " + text(self["Razon_social"].value())));
        };
    };
    t->beforeScroll = note("beforeScroll");
    t->afterScroll = note("afterScroll");
    t->afterPost = note("afterPost");
    t->afterCancel = note("afterCancel");
    t->afterDelete = note("afterDelete");
    t->onNewRecord = [](Table& self) { self["Razon_social"].setText("NUEVA"); };
    t->beforePost = [&](Table&) {
        log.push_back("beforePost");
        if (refuse) throw Abort{};
    };
    t->open();
    EXPECT_EQ(t->field("Razon_social").asText(), "ANA");
    t->next();
    EXPECT_EQ(
        log, (std::vector<std::string>{"afterScroll ANA", "beforeScroll ANA", "afterScroll BETO"}));

    log.clear();
    t->append();
    EXPECT_EQ(t->field("Razon_social").asText(), "NUEVA");
    setRow(*t, {{"Tipo_doc", "C"}, {"Cuit_doc", "27000000001"}});
    // A refused post keeps the Insert state and the typed values, and nothing is written: the
    // count stays 2.
    EXPECT_THROW(t->post(), Abort);
    EXPECT_EQ(t->state(), Table::State::Insert);
    EXPECT_EQ(t->field("Cuit_doc").asText(), "27000000001");
    EXPECT_EQ(t->recordCount(), 2);
    refuse = false;
    t->post();
    EXPECT_EQ(t->recordCount(), 3);
    t->edit();
    t->field("Razon_social").setText("OTRA");
    t->cancel();
    t->remove();
    EXPECT_EQ(log, (std::vector<std::string>{"beforeScroll BETO", "afterScroll NUEVA", "beforePost",
                                             "beforePost", "afterPost NUEVA", "afterCancel NUEVA",
                                             "beforeScroll NUEVA", "afterDelete BETO",
                                             "afterScroll BETO"}));
}

// ---- keys ---------------------------------------------------------------------------

TEST_F(TableKeys, DuplicateKeyReachesPostErrorAndPropagates) {
    // For each table, one row is loaded and a second row repeating its key is appended. The post
    // raises KeyViolation, onPostError sees it once, the error still reaches the caller, and the
    // row stays in Insert. Changing one key column lets the post succeed. The differing columns
    // are Tipo_doc C to D, Anticipo 3 to 4, and Retenido_id 7 to 8. In TRetenidos, Razon_social
    // differs from the loaded row, so the collision comes from Tipo_doc and Cuit_doc.
    struct Case {
        const char* table;
        QByteArray csv;
        Row duplicate; // a second row with the key of the loaded one
        Row distinct;  // the change that makes its key differ in one column only
    };
    const std::vector<Case> cases{
        {"TRetenidos",
         kRetenidos,
         {{"Razon_social", "OTRA"}, {"Tipo_doc", "C"}, {"Cuit_doc", "20123456786"}},
         {{"Tipo_doc", "D"}}},
        {"TDecl_juradas",
         "Agente_id,Anio,Anticipo,Rectificativa\n1,2024,3,0\n",
         {{"Agente_id", 1}, {"Anio", 2024}, {"Anticipo", 3}, {"Rectificativa", 0}},
         {{"Anticipo", 4}}},
        {"TIntervinientes",
         "Operacion_id,Retenido_id\n5,7\n",
         {{"Operacion_id", 5}, {"Retenido_id", 7}},
         {{"Retenido_id", 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // Each case starts from an empty database, so only that case's CSV is loaded.
        fresh();
        db->load(c.table, c.csv);
        open();
        auto t = opened(c.table);
        const int before = t->recordCount();
        std::vector<int> seen;
        t->onPostError = [&](Table&, const EngineError& e) { seen.push_back(e.code()); };

        t->append();
        setRow(*t, c.duplicate);
        EXPECT_EQ(engineCode([&] { t->post(); }), EngineError::KeyViolation);
        EXPECT_EQ(seen, std::vector<int>{EngineError::KeyViolation});
        EXPECT_EQ(t->state(), Table::State::Insert);

        setRow(*t, c.distinct);
        t->post();
        EXPECT_EQ(t->recordCount(), before + 1);

        // Editing the new row back onto the old key fails the same way.
        t->edit();
        // This writes every field of the duplicate, so the key columns go back to the loaded row's
        // values.
        setRow(*t, c.duplicate);
        EXPECT_EQ(engineCode([&] { t->post(); }), EngineError::KeyViolation);
        EXPECT_EQ(seen.size(), 2u);
        EXPECT_EQ(t->state(), Table::State::Edit);
        t->cancel();
        // Cancel restores what was posted. For TRetenidos, Tipo_doc reads D again.
        EXPECT_EQ(text(t->field(c.distinct.front().first).value()),
                  text(c.distinct.front().second));
    }
}

// The handler cancels and then throws Abort, so the caller sees Abort rather than the EngineError.
// The table is back in Browse with 2 rows. The cursor returns to BETO, the row located before
// append, and the rejected copy of ANA's key is gone.
TEST_F(TableKeys, PostErrorHandlerThatCancelsAndAbortsLeavesNoNewRow) {
    db->load("TRetenidos", kRetenidos);
    open();
    auto t = opened("TRetenidos");
    t->onPostError = [](Table& self, const EngineError&) {
        self.cancel();
        throw Abort{};
    };
    ASSERT_TRUE(t->locate("Retenido_id", 2));
    t->append();
    setRow(*t, {{"Tipo_doc", "C"}, {"Cuit_doc", "20123456786"}});
    EXPECT_THROW(t->post(), Abort);
    EXPECT_EQ(t->state(), Table::State::Browse);
    EXPECT_EQ(t->recordCount(), 2);
    EXPECT_EQ(t->field("Razon_social").asText(), "BETO");
    EXPECT_EQ(column(*t, "Retenido_id"), "1,2");
}

// ---- rows that other rows refer to ----------------------------------------------------

TEST_F(TableReferences, DeletingAReferredRowFailsWithDetailRecordsExist) {
    // Deleting master row 1, which a detail row refers to, raises DetailRecordsExist. This goes
    // through onEditError and keeps the row and the cursor. Row 2 has no references and is
    // deleted, leaving only key 1. The cases cover a temp detail table and a link from
    // TOperaciones to TIntervinientes.
    struct Case {
        const char* master;
        QByteArray masterCsv;
        const char* key;
        const char* detail;
        QByteArray detailCsv; // refers to key 1 only
    };
    const std::vector<Case> cases{
        {"TRetenidos", kRetenidos, "Retenido_id", "TIntervinientes",
         "Operacion_id,Retenido_id\n10,1\n"},
        {"TRetenidos", kRetenidos, "Retenido_id", "TIntervinientes_temp",
         "Operacion_id,Retenido_id\n10,1\n"},
        {"TAgentes", kAgentes, "Agente_id", "TOperaciones", "Operacion_id,Agente_id\n10,1\n"},
        {"TAgentes", kAgentes, "Agente_id", "TDecl_juradas", "Agente_id,Anio,Anticipo\n1,2024,1\n"},
        {"TOperaciones", "Operacion_id,Agente_id\n1,1\n2,1\n", "Operacion_id", "TIntervinientes",
         "Operacion_id,Retenido_id\n1,7\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.master) + " <- " + c.detail);
        fresh();
        db->load(c.master, c.masterCsv);
        db->load(c.detail, c.detailCsv);
        open();
        auto t = opened(c.master);
        std::vector<int> seen;
        t->onEditError = [&](Table&, const EngineError& e) { seen.push_back(e.code()); };

        ASSERT_TRUE(t->locate(c.key, 1));
        EXPECT_EQ(engineCode([&] { t->remove(); }), EngineError::DetailRecordsExist);
        EXPECT_EQ(seen, std::vector<int>{EngineError::DetailRecordsExist});
        EXPECT_EQ(t->recordCount(), 2);
        EXPECT_EQ(t->field(c.key).asInt(), 1);

        ASSERT_TRUE(t->locate(c.key, 2));
        t->remove();
        EXPECT_EQ(column(*t, c.key), "1");
    }
}

// The statement runs through the same engine checks as Table::remove. Both table spellings, with
// and without ".DB", reach TRetenidos. The test expects the parameterised delete to report 1, the
// single row it removed.
TEST_F(TableReferences, DeleteStatementOnAReferredRowFails) {
    db->load("TRetenidos", kRetenidos);
    db->load("TIntervinientes", "Operacion_id,Retenido_id\n10,1\n");
    open();
    store::Query referred(*conn, "delete from TRetenidos where retenido_id = 1");
    EXPECT_EQ(engineCode([&] { referred.execSql(); }), EngineError::DetailRecordsExist);
    store::Query unreferred(*conn, "delete from TRetenidos.DB where retenido_id = :id");
    unreferred.setParam("id", 2);
    EXPECT_EQ(unreferred.execSql(), 1);
    EXPECT_EQ(column(*opened("TRetenidos"), "Retenido_id"), "1");
}

// ---- master and detail ---------------------------------------------------------------

TEST_F(TableMasterDetail, DetailFollowsMasterAndAppendTakesItsLink) {
    // Both link lists name Agente_id, so the detail shows only rows whose Agente_id matches the
    // master's current row. For agent 1, the key order puts (2023,12) before (2024,2), giving
    // "12,2".
    db->load("TAgentes", kAgentes);
    // Written out of order: the table shows them in key order (agent, year, month).
    db->load("TDecl_juradas", "Agente_id,Anio,Anticipo\n"
                              "2,2024,7\n"
                              "1,2024,2\n"
                              "1,2023,12\n");
    open();
    auto agentes = opened("TAgentes");
    auto decl = table("TDecl_juradas");
    decl->setMaster(agentes.get(), {"Agente_id"}, {"Agente_id"});
    decl->open();
    EXPECT_EQ(column(*decl, "Anticipo"), "12,2");

    agentes->next();
    EXPECT_EQ(column(*decl, "Anticipo"), "7");
    // Appending in the detail fills Agente_id from the master's current row, here 2.
    decl->append();
    EXPECT_EQ(decl->field("Agente_id").asInt(), 2);
    setRow(*decl, {{"Anio", 2024}, {"Anticipo", 8}});
    decl->post();
    EXPECT_EQ(column(*decl, "Anticipo"), "7,8");

    // A master row being inserted has no key yet: no detail rows.
    agentes->append();
    // While the master is being inserted, the detail shows nothing. After cancel, the master is
    // back on agent 2 and the detail shows that agent's rows again.
    EXPECT_EQ(decl->recordCount(), 0);
    agentes->cancel();
    EXPECT_EQ(agentes->field("Agente_id").asInt(), 2);
    EXPECT_EQ(column(*decl, "Anticipo"), "7,8");

    agentes->first();
    EXPECT_EQ(column(*decl, "Anticipo"), "12,2");
}

// Three tables are linked in a chain. Moving agentes to agent 2 moves ops to that agent's first
// operation, 20, which in turn moves parties to retenido 200. For operation 10, parties list
// 100,101 in key order, even though 101 was loaded last.
TEST_F(TableMasterDetail, ChainOfAgentOperationsAndParties) {
    db->load("TAgentes", kAgentes);
    db->load("TOperaciones", "Operacion_id,Agente_id,Numero_comprobante\n"
                             "10,1,1\n"
                             "11,1,2\n"
                             "20,2,1\n");
    db->load("TIntervinientes", "Operacion_id,Retenido_id\n"
                                "10,100\n"
                                "20,200\n"
                                "11,102\n"
                                "10,101\n");
    open();
    auto agentes = opened("TAgentes");
    auto ops = table("TOperaciones");
    auto parties = table("TIntervinientes");
    ops->setMaster(agentes.get(), {"Agente_id"}, {"Agente_id"});
    parties->setMaster(ops.get(), {"Operacion_id"}, {"Operacion_id"});
    ops->open();
    parties->open();

    EXPECT_EQ(column(*parties, "Retenido_id"), "100,101");
    ops->next();
    EXPECT_EQ(column(*parties, "Retenido_id"), "102");
    agentes->next();
    EXPECT_EQ(ops->field("Operacion_id").asInt(), 20);
    EXPECT_EQ(column(*parties, "Retenido_id"), "200");
    parties->append();
    EXPECT_EQ(parties->field("Operacion_id").asInt(), 20);
    parties->cancel();
    agentes->first();
    EXPECT_EQ(column(*ops, "Operacion_id"), "10,11");
    ops->first();
    EXPECT_EQ(column(*parties, "Retenido_id"), "100,101");
}

// ---- filters --------------------------------------------------------------------------

TEST_F(TableFilter, SelectsRowsByFilterTextAndShowsAllWhenOff) {
    // Empty CSV cells load as nulls, which the IS NULL clauses test. Row 3 has a year but no
    // Anticipo, so only rows 2 and 4 have both empty.
    db->load("TOperaciones", "Operacion_id,Agente_id,Numero_comprobante,Anio,Anticipo,Anulado\n"
                             "1,1,1,2024,3,N\n"
                             "2,1,2,,,N\n"
                             "3,1,3,2024,,N\n"
                             "4,1,4,,,S\n"
                             "5,1,5,2023,12,N\n"
                             "6,1,6,2024,4,S\n");
    open();
    auto t = opened("TOperaciones");
    t->setFiltered(true);
    struct Case {
        QString filter;
        std::string ids;
    };
    // Without parentheses, row 6 (2024, Anulado S) passes through the first OR branch. With
    // parentheses, its S excludes it. Keywords and field names match regardless of case. For
    // "Anticipo >= 4", row 6 has 4 and row 1 has 3, and row 5 passes through "Anio < 2024".
    const std::vector<Case> cases{
        {"Anio IS NULL AND Anticipo IS NULL", "2,4"}, // pending: both empty, not row 3
        {"(Anio = 2024 OR Anio IS NULL) AND Anulado = 'N'", "1,2,3"},
        {"Anio = 2024 OR Anio IS NULL AND Anulado = 'N'", "1,2,3,6"}, // AND binds first
        {"anio is not null and ANTICIPO is null", "3"},
        {"Anio = 2024 AND Anticipo >= 4 OR Anio < 2024", "5,6"},
        {"Anulado = 'X'", ""},
        {"", "1,2,3,4,5,6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        t->setFilter(c.filter);
        EXPECT_EQ(column(*t, "Operacion_id"), c.ids);
    }
    t->setFilter("Anulado = 'S'");
    // recordCount counts only the rows the filter lets through: rows 4 and 6.
    EXPECT_EQ(t->recordCount(), 2);
    // Turning filtering off keeps the filter text, so turning it back on gives 4,6 again.
    t->setFiltered(false);
    EXPECT_EQ(column(*t, "Operacion_id"), "1,2,3,4,5,6");
    t->setFiltered(true);
    EXPECT_EQ(column(*t, "Operacion_id"), "4,6");
}

// ---- lookups --------------------------------------------------------------------------

TEST_F(TableLookups, PartyLookupsAreCutToSizeAndEmptyWithoutAParty) {
    // TIntervinientes reads the party's fields from TRetenidos through Retenido_id. Locality and
    // province come back cut to 20 characters: "SAN JOSE DE LA ESQUINA - OESTE" becomes "SAN JOSE
    // DE LA ESQUI". Retenido 99 has no row, so every looked-up field is null.
    db->load("TRetenidos", "Retenido_id,Razon_social,Tipo_doc,Cuit_doc,Domicilio,Cp,Localidad,"
                           "Provincia\n"
                           "1,ANA,C,20123456786,SAN MARTIN 12,3000,SAN JOSE DE LA ESQUINA - OESTE,"
                           "TIERRA DEL FUEGO ANTARTIDA E I\n");
    db->load("TIntervinientes", "Operacion_id,Retenido_id\n1,1\n1,99\n");
    open();
    auto t = opened("TIntervinientes");
    const std::vector<std::pair<QString, std::string>> expected{
        {"Razon_social", "ANA"},
        {"Domicilio", "SAN MARTIN 12"},
        {"tipo_doc_look", "C"},
        {"Localidad_look", "SAN JOSE DE LA ESQUI"},
        {"Provincia_look", "TIERRA DEL FUEGO ANT"},
        {"Cod_post_look", "3000"},
        {"Cuit_doc", "20123456786"},
    };
    ASSERT_TRUE(t->locate("Retenido_id", 1));
    for (const auto& [name, value] : expected)
        EXPECT_EQ(text(t->field(name).value()), value) << name.toStdString();

    ASSERT_TRUE(t->locate("Retenido_id", 99));
    for (const auto& [name, value] : expected)
        EXPECT_TRUE(t->field(name).isNull()) << name.toStdString();
}

// Code 101 expects its second-written row, ANTERIOR. Code 102 expects its second-written row, DE
// TIPO A, over DE TIPO B. So the answer follows the table's index order, not the load order.
// Tipo_automotor matches as text ("01", "30"). Operation 3 refers to codes absent from both
// tables, so all its lookups are null.
TEST_F(TableLookups, OperationTakesFirstActivityInIndexOrderAndReadsReferenceTables) {
    // Rows written out of index order, so the file's own order would give other answers.
    db->load("TActividades", "Codigo_actividad,Descripcion,Alicuota,Minimo,Periodo_desde,"
                             "Periodo_hasta,Tipo\n"
                             "101,ACTUAL,1.5,50,202401,,A\n"
                             "101,ANTERIOR,1.25,40,202001,202312,A\n"
                             "102,DE TIPO B,2,60,202001,,B\n"
                             "102,DE TIPO A,3,70,202401,,A\n");
    db->load("TTipos_Automotores", "TIPO_AUTOMOTOR,TABLA,DESCRIPCION\n"
                                   "01,3,AUTOMOVIL\n"
                                   "30,5,MOTOCICLETA\n");
    db->load("TOperaciones", "Operacion_id,Agente_id,Numero_comprobante,Codigo_actividad,"
                             "Tipo_automotor\n"
                             "1,1,1,101,30\n"
                             "2,1,2,102,01\n"
                             "3,1,3,999,99\n");
    open();
    auto t = opened("TOperaciones");
    struct Case {
        int operation;
        std::string actividad, alicuota, minimo, tipo, tabla;
    };
    const std::vector<Case> cases{
        {1, "ANTERIOR", "1.25", "40", "MOTOCICLETA", "5"},
        {2, "DE TIPO A", "3", "70", "AUTOMOVIL", "3"},
        {3, "null", "null", "null", "null", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        ASSERT_TRUE(t->locate("Operacion_id", c.operation));
        EXPECT_EQ(text(t->field("Actividad_look").value()), c.actividad);
        EXPECT_EQ(text(t->field("Alicuota_look").value()), c.alicuota);
        EXPECT_EQ(text(t->field("Minimo_look").value()), c.minimo);
        EXPECT_EQ(text(t->field("TipoAutoLook").value()), c.tipo);
        EXPECT_EQ(text(t->field("tablalook").value()), c.tabla);
    }

    // Lookups follow the key while the row is edited, and are never written.
    t->edit();
    t->field("Codigo_actividad").setText("101");
    EXPECT_EQ(t->field("Actividad_look").asText(), "ANTERIOR");
    EXPECT_NE(engineCode([&] { t->field("Actividad_look").setText("X"); }), -1);
}

// ---- typed fields ---------------------------------------------------------------------

TEST_F(TableTypedFields, RefusesWhatDoesNotFitAndKeepsTheOldValue) {
    // Every refused text raises EngineError::General and leaves the previous value. Col01 accepts
    // 6 characters and refuses 7, and an empty text makes it null. Anticipo accepts -32768 and
    // refuses -32769 and 40000. Anio refuses 2147483648 and the non-integer 2.5. Base_imponible
    // needs a dot as the decimal sign. Dates must be valid day/month/year. Operacion_id is
    // read-only and the lookup is refused.
    open();
    auto t = opened("TOperaciones_temp");
    t->append();
    setRow(*t, {{"Col01", "AB"},
                {"Anticipo", 3},
                {"Anio", 2024},
                {"Base_imponible", 10.0},
                {"Fecha_operacion", QDate(2024, 1, 2)}});
    struct Case {
        const char* field;
        QString typed;
        bool accepted;
        Value after;
    };
    const std::vector<Case> cases{
        {"Col01", "ABCDEFG", false, "AB"},
        {"Col01", "", true, Value()},
        {"Col01", "ABCDEF", true, "ABCDEF"},
        {"Anticipo", "40000", false, 3},
        {"Anticipo", "-32769", false, 3},
        {"Anticipo", "-32768", true, -32768},
        {"Anio", "2147483648", false, 2024},
        {"Anio", "2.5", false, 2024},
        {"Base_imponible", "1,5", false, 10.0},
        {"Base_imponible", "1234.5", true, 1234.5},
        {"Fecha_operacion", "31/02/2024", false, QDate(2024, 1, 2)},
        {"Fecha_operacion", "2024-03-05", false, QDate(2024, 1, 2)},
        {"Fecha_operacion", " 1/ 2/2023", true, QDate(2023, 2, 1)}, // as the "!" mask stores it
        {"Fecha_operacion", "05/03/2024", true, QDate(2024, 3, 5)},
        {"Operacion_id", "7", false, Value()},
        {"Actividad_look", "X", false, Value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.typed.toStdString());
        const int code = engineCode([&] { t->field(c.field).setText(c.typed); });
        EXPECT_EQ(code, c.accepted ? -1 : EngineError::General);
        EXPECT_EQ(text(t->field(c.field).value()), text(c.after));
    }
    EXPECT_TRUE(t->field("Operacion_id").isReadOnly());

    // What was accepted is what the file gives back.
    t->post();
    EXPECT_FALSE(t->field("Operacion_id").isNull());
    EXPECT_EQ(t->field("Col01").asText(), "ABCDEF");
    EXPECT_EQ(t->field("Anticipo").asInt(), -32768);
    EXPECT_DOUBLE_EQ(t->field("Base_imponible").asFloat(), 1234.5);
    EXPECT_EQ(t->field("Fecha_operacion").asDate(), QDate(2024, 3, 5));
    EXPECT_EQ(t->field("Fecha_operacion").displayText(), "05/03/2024");
}

// The table starts empty and Cuit_doc is never set, so the post fails with RequiredField and the
// row stays in Insert. Setting the field to empty text counts as still missing. Once it has a
// document, the post gives the table its first row.
TEST_F(TableTypedFields, RequiredFieldLeftEmptyIsRefusedAtPost) {
    open();
    auto t = opened("TRetenidos");
    t->append();
    setRow(*t, {{"Razon_social", "ANA"}, {"Tipo_doc", "C"}});
    EXPECT_EQ(engineCode([&] { t->post(); }), EngineError::RequiredField);
    EXPECT_EQ(t->state(), Table::State::Insert);
    t->field("Cuit_doc").setText(""); // an empty text is no value
    EXPECT_EQ(engineCode([&] { t->post(); }), EngineError::RequiredField);
    t->field("Cuit_doc").setText("20123456786");
    t->post();
    EXPECT_EQ(t->recordCount(), 1);
}

// ---- the edit cycle -------------------------------------------------------------------

TEST_F(TableEditing, EditOnEmptyInsertsRemoveWhileInsertingCancelsCancelRestores) {
    // Edit on an empty table starts an insert. Remove during an insert discards the new row:
    // Browse, still 1 row, cursor back on ANA. Cancel after edit restores both changed fields, and
    // refresh shows that nothing reached the file.
    open();
    auto t = opened("TRetenidos");
    t->edit();
    EXPECT_EQ(t->state(), Table::State::Insert);
    setRow(*t, {{"Razon_social", "ANA"}, {"Tipo_doc", "C"}, {"Cuit_doc", "20123456786"}});
    t->post();
    EXPECT_EQ(t->recordCount(), 1);

    t->append();
    t->field("Razon_social").setText("NUEVO");
    t->remove();
    EXPECT_EQ(t->state(), Table::State::Browse);
    EXPECT_EQ(t->recordCount(), 1);
    EXPECT_EQ(t->field("Razon_social").asText(), "ANA");

    t->edit();
    setRow(*t, {{"Razon_social", "OTRO"}, {"Cuit_doc", "27000000001"}});
    t->cancel();
    EXPECT_EQ(t->state(), Table::State::Browse);
    EXPECT_EQ(t->field("Razon_social").asText(), "ANA");
    EXPECT_EQ(t->field("Cuit_doc").asText(), "20123456786");
    t->refresh();
    EXPECT_EQ(t->field("Razon_social").asText(), "ANA");
}

// On a freshly appended row with no assignments, checkBrowseMode returns to Browse without adding
// a row, so the count stays 2. flush posts a modified edit. A second Table on the same connection
// then reads BETINA.
TEST_F(TableEditing, CheckBrowseModePostsModifiedAndCancelsUntouchedRows) {
    db->load("TRetenidos", kRetenidos);
    open();
    auto t = opened("TRetenidos");
    t->append();
    t->checkBrowseMode();
    EXPECT_EQ(t->state(), Table::State::Browse);
    EXPECT_EQ(t->recordCount(), 2);

    ASSERT_TRUE(t->locate("Retenido_id", 2));
    t->edit();
    t->field("Razon_social").setText("BETINA");
    t->flush();
    EXPECT_EQ(t->state(), Table::State::Browse);
    auto other = opened("TRetenidos");
    ASSERT_TRUE(other->locate("Retenido_id", 2));
    EXPECT_EQ(other->field("Razon_social").asText(), "BETINA");
}

// Defaults are in place right after append, yet the row does not count as modified.
TEST_F(TableEditing, NewRowsStartWithTheirDefaults) {
    open();
    struct Case {
        const char* table;
        const char* field;
        const char* value;
    };
    const std::vector<Case> cases{
        {"TOperaciones_temp", "Anulado", "N"}, {"TOperaciones_temp", "Acepto", "S"},
        {"TOperaciones", "Acepto", "S"},       {"TRetenidos", "Importado", "S"},
        {"TIntervinientes", "Acepto", "S"},    {"TIntervinientes_temp", "Acepto", "S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field);
        auto t = opened(c.table);
        t->append();
        EXPECT_EQ(t->field(c.field).asText(), c.value);
        EXPECT_FALSE(t->isModified());
    }
}

// The highest loaded key is 41, even though 7 was loaded last. The key stays null until post and
// then becomes 41 + 1 = 42.
TEST_F(TableEditing, AutoIncrementContinuesAfterHighestLoadedKey) {
    db->load("TRetenidos", "Retenido_id,Razon_social,Tipo_doc,Cuit_doc\n"
                           "41,ANA,C,20123456786\n"
                           "7,BETO,D,30111222\n");
    open();
    auto t = opened("TRetenidos");
    t->append();
    EXPECT_TRUE(t->field("Retenido_id").isNull());
    setRow(*t, {{"Razon_social", "CARLA"}, {"Tipo_doc", "D"}, {"Cuit_doc", "30111223"}});
    t->post();
    EXPECT_EQ(t->field("Retenido_id").asInt(), 42);
    EXPECT_EQ(t->field("Razon_social").asText(), "CARLA");
}

// ---- cursor, searches and refresh -----------------------------------------------------

TEST_F(TableCursor, FindKeyLocateBookmarksAndRefresh) {
    // indx_agente orders by Agente_id, Numero_comprobante: ids 3, 2, 4, 1.
    db->load("TOperaciones", "Operacion_id,Agente_id,Numero_comprobante\n"
                             "1,2,5\n"
                             "2,1,7\n"
                             "3,1,5\n"
                             "4,2,1\n");
    // Trace the index: (1,5) is id 3, (1,7) is id 2, (2,1) is id 4, and (2,5) is id 1.
    open();
    auto t = opened("TOperaciones");
    EXPECT_EQ(column(*t, "Operacion_id"), "3,2,4,1");

    struct Case {
        std::vector<Value> key;
        int found; // 0: not found, the cursor stays
    };
    // Each search starts on the last row, id 1. {2} is a partial key and finds agent 2's first
    // row, id 4. Text values "1","5" find id 3 as numbers would. A missing key returns false and
    // leaves the cursor on id 1.
    const std::vector<Case> cases{
        {{1, 7}, 2}, {{2, 5}, 1}, {{2}, 4}, {{"1", "5"}, 3}, {{3, 1}, 0}, {{1, 6}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.found);
        t->last();
        EXPECT_EQ(t->findKey(c.key), c.found != 0);
        EXPECT_EQ(t->field("Operacion_id").asInt(), c.found != 0 ? c.found : 1);
    }
    // Three values are more than the index's two columns, which raises an engine error.
    EXPECT_NE(engineCode([&] { t->findKey({1, 5, 9}); }), -1);

    // locate searches the view in index order, so Numero_comprobante 5 finds id 3 before id 1. A
    // failed locate leaves the cursor where it was.
    EXPECT_TRUE(t->locate("Numero_comprobante", 5));
    EXPECT_EQ(t->field("Operacion_id").asInt(), 3);
    EXPECT_FALSE(t->locate("Numero_comprobante", 99));
    EXPECT_EQ(t->field("Operacion_id").asInt(), 3);

    // Walking back from the end.
    t->last();
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->recNo(), 4);
    std::string backwards;
    for (; !t->bof(); t->prior())
        backwards += std::to_string(t->field("Operacion_id").asInt());
    EXPECT_EQ(backwards, "1423");

    ASSERT_TRUE(t->findKey({2, 1}));
    const Table::Bookmark mark = t->bookmark();
    t->first();
    ASSERT_TRUE(t->gotoBookmark(mark));
    EXPECT_EQ(t->field("Operacion_id").asInt(), 4);

    // Rows written by a statement appear on refresh; the cursor stays on its row.
    store::Query insert(*conn, "insert into TOperaciones (Agente_id, Numero_comprobante) "
                               "values (:agente, :numero)");
    insert.setParam("agente", 1);
    insert.setParam("numero", 1);
    insert.execSql();
    EXPECT_EQ(t->recordCount(), 4);
    t->refresh();
    EXPECT_EQ(t->recordCount(), 5);
    EXPECT_EQ(t->field("Operacion_id").asInt(), 4);
    EXPECT_EQ(column(*t, "Operacion_id"), "5,3,2,4,1");

    // Once the bookmarked row is deleted and refreshed, gotoBookmark reports false.
    store::Query remove(*conn, "delete from TOperaciones where Operacion_id = 4");
    remove.execSql();
    t->refresh();
    EXPECT_FALSE(t->gotoBookmark(mark));
}

// The opened order, 2,3,1, follows the names ANA, BETO, CARLA. The empty index name gives key
// order 1,2,3. indx_documento orders by type and then document: (C,20000000001) is id 3,
// (C,20123456786) is id 2, and D is id 1. Switching the index keeps the cursor on id 3.
TEST_F(TableCursor, IndexNameSetsOrderAndSearchColumns) {
    db->load("TRetenidos", "Retenido_id,Razon_social,Tipo_doc,Cuit_doc\n"
                           "1,CARLA,D,30111222\n"
                           "2,ANA,C,20123456786\n"
                           "3,BETO,C,20000000001\n");
    open();
    auto t = opened("TRetenidos");
    EXPECT_EQ(column(*t, "Retenido_id"), "2,3,1");
    ASSERT_TRUE(t->locate("Retenido_id", 3));
    t->setIndexName("indx_documento");
    EXPECT_EQ(t->field("Retenido_id").asInt(), 3);
    EXPECT_EQ(column(*t, "Retenido_id"), "3,2,1");
    EXPECT_TRUE(t->findKey({"C", "20123456786"}));
    EXPECT_EQ(t->field("Retenido_id").asInt(), 2);
    EXPECT_TRUE(t->findKey({"D"}));
    EXPECT_EQ(t->field("Retenido_id").asInt(), 1);

    // An unknown index name raises an error and leaves the previous index in use.
    EXPECT_NE(engineCode([&] { t->setIndexName("indx_no_existe"); }), -1);
    EXPECT_EQ(t->indexName(), "indx_documento");
    t->setIndexName(""); // the primary order
    EXPECT_EQ(column(*t, "Retenido_id"), "1,2,3");
}

// Only open() is timed, against a limit of one second for 20000 rows. The last row in the default
// order has the highest id, 20000.
TEST_F(TableOpen, ManyRowsOpenAtOnce) {
    constexpr int kRows = 20000;
    QByteArray csv = "Operacion_id,Agente_id,Numero_comprobante,Codigo_actividad,Anulado\n";
    for (int i = 1; i <= kRows; ++i)
        csv += QByteArray::number(i) + ",1," + QByteArray::number(i) + ",101,N\n";
    db->load("TOperaciones", csv);
    open();
    auto t = table("TOperaciones");
    QElapsedTimer timer;
    timer.start();
    t->open();
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(t->recordCount(), kRows);
    t->last();
    EXPECT_EQ(t->field("Operacion_id").asInt(), kRows);
}
