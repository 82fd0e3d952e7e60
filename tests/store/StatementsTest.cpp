// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Statements.h"

#include "fixtures/TestDatabase.h"
#include "store/EngineError.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>

#include <set>

using fixtures::TestDatabase;
using store::EngineError;
using store::Query;
using store::Statements;
using store::Value;

namespace {

// Closes the statement, sets its parameters by position and opens it.
void openWith(Query& q, std::initializer_list<Value> params) {
    // The statement is closed first so the next open runs with the new values. Positions count
    // from 0 in the order given, so a name that appears twice, like P_ANIO in QRep_Comprobante,
    // takes one value per position.
    q.close();
    int i = 0;
    for (const Value& v : params)
        q.setParam(i++, v);
    q.open();
}

// One column over every row, nulls shown as "<null>", so a list compares in one assertion.
QStringList column(Query& q, const QString& name) {
    // After the walk, the cursor goes back to the first row, so a later value() reads that row, as
    // the checks from 1080 on rely on.
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        const Value v = q.value(name);
        out << (v.isNull() ? QStringLiteral("<null>") : v.asText());
    }
    q.first();
    return out;
}

// The same walk as column, giving numbers for exact comparison with a list of floats.
std::vector<double> numbers(Query& q, const QString& name) {
    std::vector<double> out;
    for (q.first(); !q.eof(); q.next())
        out.push_back(q.value(name).asFloat());
    q.first();
    return out;
}

QStringList sorted(QStringList l) {
    l.sort();
    return l;
}

// This runs a one-off SELECT on the connection, used to read back what an update or delete left in
// a table.
QStringList rowsOf(store::Database& conn, const QString& sql, const QString& name) {
    Query q(conn, sql);
    q.open();
    return column(q, name);
}

// An act with an old and a current period, and one no longer in force after 2020.
const QByteArray kActividades = "Codigo_actividad,Descripcion,Periodo_desde,Periodo_hasta\n"
                                "A1,Compraventa vieja,201001,202212\n"
                                "A1,Compraventa,202301,\n"
                                "B2,Prenda,201001,202012\n";

} // namespace

// Each case gives the parameter names in position order, repeats and letter case as written, and
// says whether the statement is a SELECT. SELECTs must open with no parameter set and give
// columns. The others must run on the empty database and change no rows. The closing checks
// require all() to hold exactly the statements named here, so a statement added without a case
// fails.
TEST(Statements, EveryStatementPreparesAndRunsWithItsParameters) {
    struct Case {
        const char* name;
        QStringList params;
        bool select;
    };
    // These are twelve positions. Year and anticipo appear twice in each half of six, and the two
    // halves differ in letter case and in p_operacion against P_OPERACION_ID. So names are
    // reported as written and repeats are not merged.
    const QStringList comprobante{"p_agente_id", "p_operacion", "p_anio",      "p_anticipo",
                                  "p_anio",      "p_anticipo",  "P_AGENTE_ID", "P_OPERACION_ID",
                                  "P_ANIO",      "P_ANTICIPO",  "P_ANIO",      "P_ANTICIPO"};
    const std::vector<Case> cases{
        {"QTotales", {"P_Agente_id"}, true},
        {"QCantAnulados", {}, true},
        {"QCantOperSinRecPat", {}, true},
        {"QOperaciones_x_Agente", {"P_AGENTE_ID"}, true},
        {"QRetenidoenOperaciones", {"P_retenido"}, true},
        {"QElimino_Declaracion", {"P_AGENTE_ID", "P_ANIO", "P_ANTICIPO"}, true},
        {"QExisteRecibo", {"P_NRO_RECIBO"}, true},
        {"Qnext_comprobante", {}, true},
        {"QIntervinientes", {"P_operacion_id"}, true},
        {"QControlo_intervinientes", {"P_OPERACION_ID"}, true},
        {"QImporte_x_parte", {"P_OPERACION_ID"}, true},
        {"QUpdate_Imp_x_parte", {"p_impuesto", "p_impuesto", "p_operacion_id"}, false},
        {"QElimino_Operaciones", {}, false},
        {"QElimino_Intervinientes", {}, false},
        {"QNoAcepPadronRetenidos", {}, false},
        {"QNoAceptoPartes", {}, false},
        {"QNoAceptoOperaciones", {}, false},
        {"QUpdDeclOperaciones", {"P_ANIO", "P_ANTICIPO"}, false},
        {"QRep_DeclJurada", {"P_Agente_id", "P_anio", "P_Anticipo"}, true},
        {"QRetenidos_dela_DeclJurada", {"p_agente_id", "p_anio", "p_anticipo"}, true},
        {"QDet_solo_operaciones", {"P_AGENTE_ID", "P_ANIO", "P_ANTICIPO"}, true},
        {"QSoloOperacionesNull", {"P_AGENTE_ID", "P_ANULADO"}, true},
        {"QRep_Comprobante", comprobante, true},
        {"QDescript_mar_modelo", {"p_cod_marca_mod"}, true},
        {"QDesc_tipo_automotor", {"p_tipo_automotor"}, true},
        {"QImpuesto_x_tabla", {"P_TABLA", "P_ANIO_FAB", "P_PESO", "P_PESO"}, true},
        {"QImpuesto_x_avaluo", {"P_MARCA_MODELO", "P_ANIO_FAB", "P_ANIO_AVALUO"}, true},
        {"QMoneda_Vto", {"P_fecha"}, true},
        {"QCotizacion_moneda", {"P_moneda"}, true},
        {"QConvertir_moneda_vig", {"P_moneda_origen", "P_moneda_origen", "P_fecha_origen"}, true},
        {"QLeyConvertibilidad", {"P_MES"}, true},
        {"QCursor_indices", {"P_fecha_ori", "P_fecha_des"}, true},
    };

    TestDatabase db;
    auto conn = db.open();
    Statements s(*conn);
    std::set<Query*> named;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Query& q = s.byName(c.name);
        named.insert(&q);
        QStringList params;
        for (int i = 0; i < q.paramCount(); ++i)
            params << q.paramName(i);
        EXPECT_EQ(params, c.params);
        if (c.select) {
            EXPECT_NO_THROW(q.open());
            EXPECT_GT(q.fieldCount(), 0);
        } else {
            int changed = -1;
            EXPECT_NO_THROW(changed = q.execSql());
            // This starts at -1 so that a throwing execSql also fails the count check.
            EXPECT_EQ(changed, 0);
        }
    }
    const std::vector<Query*> all = s.all();
    EXPECT_EQ(all.size(), cases.size());
    EXPECT_EQ(std::set<Query*>(all.begin(), all.end()), named);
}

// byName ignores letter case and throws EngineError for an unknown or empty name instead of
// returning a reference to nothing.
TEST(Statements, ByNameIgnoresLetterCaseAndRefusesUnknownNames) {
    TestDatabase db;
    auto conn = db.open();
    Statements s(*conn);
    EXPECT_EQ(&s.byName("qtotales"), &s.QTotales);
    EXPECT_EQ(&s.byName("QNEXT_COMPROBANTE"), &s.Qnext_comprobante);
    EXPECT_EQ(&s.byName("QRep_Comprobante"), &s.QRep_Comprobante);
    EXPECT_THROW(s.byName("QNoExiste"), EngineError);
    EXPECT_THROW(s.byName(""), EngineError);
}

// Opening the database opens these with whatever parameters they hold, empty at first.
TEST(Statements, TheTwelveOpenedAtStartOpenInOrderWithEmptyParameters) {
    TestDatabase db;
    db.load("TOperaciones", "Operacion_id,Agente_id,Anulado\n1,1,N\n");
    auto conn = db.open();
    Statements s(*conn);
    const QStringList order{"QTotales",
                            "QRetenidos_dela_DeclJurada",
                            "QRep_DeclJurada",
                            "QOperaciones_x_Agente",
                            "QControlo_intervinientes",
                            "QIntervinientes",
                            "QRep_Comprobante",
                            "QCursor_indices",
                            "QLeyConvertibilidad",
                            "QMoneda_Vto",
                            "QCotizacion_moneda",
                            "QRetenidoenOperaciones"};
    // openedAtStart must give exactly these twelve in this order, and each must open while its
    // parameters are still unset.
    const std::vector<Query*> opened = s.openedAtStart();
    ASSERT_EQ(opened.size(), static_cast<std::size_t>(order.size()));
    for (int i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i].toStdString());
        EXPECT_EQ(opened[static_cast<std::size_t>(i)], &s.byName(order[i]));
        EXPECT_NO_THROW(opened[static_cast<std::size_t>(i)]->open());
    }
}

// Only agent 1's operations with neither Anio nor Anticipo and Anulado 'N' count. Rows 3
// (annulled), 4 (declared), 5 (year only) and 6 (another agent) are left out. Base 100+200 = 300,
// retained 1.5+3 = 4.5, interest 0.25+0.5 = 0.75.
TEST(Statements, TotalesSumsOnlyTheAgentsPendingOperationsNotAnnulled) {
    TestDatabase db;
    db.load("TOperaciones",
            "Operacion_id,Agente_id,Anio,Anticipo,Base_imponible,Impuesto_sellos,"
            "Total_impuesto_retenido,Intereses,Recargo_x_mora,Anulado\n"
            "1,1,,,100,1,1.5,0.25,0.5,N\n"
            "2,1,,,200,2,3,0.5,1,N\n"
            "3,1,,,1000,10,10,1,1,S\n"      // annulled
            "4,1,2023,5,1000,10,10,1,1,N\n" // declared
            "5,1,2023,,1000,10,10,1,1,N\n"  // a year without a month is not pending
            "6,2,2023,5,1000,10,10,1,1,N\n");
    auto conn = db.open();
    Statements s(*conn);

    openWith(s.QTotales, {1});
    ASSERT_EQ(s.QTotales.recordCount(), 1);
    EXPECT_DOUBLE_EQ(s.QTotales.value("Total_Base_Imponible").asFloat(), 300);
    EXPECT_DOUBLE_EQ(s.QTotales.value("Total_I_Sellos").asFloat(), 3);
    EXPECT_DOUBLE_EQ(s.QTotales.value("total_I_Retenido").asFloat(), 4.5);
    EXPECT_DOUBLE_EQ(s.QTotales.value("Total_Intereses").asFloat(), 0.75);
    EXPECT_DOUBLE_EQ(s.QTotales.value("Total_recargo_x_mora").asFloat(), 1.5);

    // No pending operation: still one row, of empty sums.
    for (int agent : {2, 3}) {
        SCOPED_TRACE(agent);
        openWith(s.QTotales, {agent});
        ASSERT_EQ(s.QTotales.recordCount(), 1);
        for (int c = 0; c < s.QTotales.fieldCount(); ++c)
            EXPECT_TRUE(s.QTotales.value(c).isNull()) << s.QTotales.fieldName(c).toStdString();
    }
}

// The first connection is closed at the end of the block before the table is reloaded. On an empty
// table nuevo_compro is null. With numbers 7, 12 and a null it is 12, the highest, with the null
// ignored.
TEST(Statements, NextComprobanteIsOneRowEvenOnAnEmptyTable) {
    TestDatabase db;
    {
        auto conn = db.open();
        Statements s(*conn);
        s.Qnext_comprobante.open();
        ASSERT_EQ(s.Qnext_comprobante.recordCount(), 1);
        EXPECT_TRUE(s.Qnext_comprobante.value("nuevo_compro").isNull());
    }
    db.load("TOperaciones", "Operacion_id,Numero_comprobante\n1,7\n2,12\n3,\n");
    auto conn = db.open();
    Statements s(*conn);
    s.Qnext_comprobante.open();
    ASSERT_EQ(s.Qnext_comprobante.recordCount(), 1);
    EXPECT_EQ(s.Qnext_comprobante.value("nuevo_compro").asInt(), 12);
}

// Both bounds of a range belong to it, so weight 1000 falls in 0–1000 and 1000–2000 and gives two
// rows. The rows are sorted because their order is not fixed. P_PESO sits at two positions but is
// set once by name, so setParam by name fills each position of that name.
TEST(Statements, ImpuestoPorTablaTakesEveryRangeThatHoldsTheWeight) {
    TestDatabase db;
    db.load("TImpuesto_x_tabla", "TABLA,ANIO,PESO_DESDE,PESO_HASTA,IMPUESTO\n"
                                 "1,2000,0,1000,10\n"
                                 "1,2000,1000,2000,20\n"
                                 "1,2001,0,5000,99\n"
                                 "2,2000,0,5000,77\n");
    auto conn = db.open();
    Statements s(*conn);
    struct Case {
        int tabla;
        int anio;
        double peso;
        QStringList impuestos;
    };
    const std::vector<Case> cases{
        {1, 2000, 1000, {"10", "20"}}, // the shared bound belongs to both ranges
        {1, 2000, 999.5, {"10"}},      {1, 2000, 2000, {"20"}}, {1, 2000, 2000.5, {}},
        {1, 2001, 1000, {"99"}},       {2, 2000, 1000, {"77"}}, {3, 2000, 1000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2/%3").arg(c.tabla).arg(c.anio).arg(c.peso).toStdString());
        s.QImpuesto_x_tabla.close();
        s.QImpuesto_x_tabla.setParam("P_TABLA", c.tabla);
        s.QImpuesto_x_tabla.setParam("P_ANIO_FAB", c.anio);
        s.QImpuesto_x_tabla.setParam("P_PESO", c.peso);
        s.QImpuesto_x_tabla.open();
        EXPECT_EQ(sorted(column(s.QImpuesto_x_tabla, "impuesto")), c.impuestos);
    }
}

// Dates loaded as day-first text are compared as dates. QMoneda_Vto gives the currency whose
// latest fecha_desde is on or before the date, and none before the first quote.
// QConvertir_moneda_vig gives that currency's quote in force at the date: AUS is 0.8 up to
// 31/12/1987 and 0.5 from 1/1/1988.
TEST(Statements, CurrencyInForceAtADate) {
    TestDatabase db;
    db.load("TCotizaciones_monedas", "moneda,fecha_desde,COTIZACION\n"
                                     "AUS,15/06/1985,0.8\n"
                                     "AUS,01/01/1988,0.5\n"
                                     "INT,01/04/1991,10000\n"
                                     "PES,01/01/1992,1\n");
    auto conn = db.open();
    Statements s(*conn);

    struct MonedaCase {
        QDate fecha;
        QStringList moneda;
    };
    const std::vector<MonedaCase> monedas{
        {QDate(1985, 6, 14), {}}, // before the first quote
        {QDate(1985, 6, 15), {"AUS"}}, {QDate(1990, 12, 31), {"AUS"}},
        {QDate(1991, 4, 1), {"INT"}},  {QDate(1991, 12, 31), {"INT"}},
        {QDate(2005, 3, 1), {"PES"}},
    };
    for (const MonedaCase& c : monedas) {
        SCOPED_TRACE(c.fecha.toString(Qt::ISODate).toStdString());
        openWith(s.QMoneda_Vto, {c.fecha});
        EXPECT_EQ(column(s.QMoneda_Vto, "moneda"), c.moneda);
    }

    struct QuoteCase {
        const char* moneda;
        QDate fecha;
        std::vector<double> cotizacion;
    };
    const std::vector<QuoteCase> quotes{
        {"AUS", QDate(1984, 1, 1), {}},    {"AUS", QDate(1987, 12, 31), {0.8}},
        {"AUS", QDate(1988, 1, 1), {0.5}}, {"AUS", QDate(1999, 1, 1), {0.5}},
        {"PES", QDate(1991, 12, 31), {}}, // another currency's rows do not count
        {"PES", QDate(1992, 1, 1), {1}},
    };
    for (const QuoteCase& c : quotes) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2").arg(c.moneda, c.fecha.toString(Qt::ISODate)).toStdString());
        // P_moneda_origen sits at two positions, so it is set by name rather than through
        // openWith's list of positions.
        s.QConvertir_moneda_vig.close();
        s.QConvertir_moneda_vig.setParam("P_moneda_origen", c.moneda);
        s.QConvertir_moneda_vig.setParam("P_fecha_origen", c.fecha);
        s.QConvertir_moneda_vig.open();
        EXPECT_EQ(numbers(s.QConvertir_moneda_vig, "cotizacion"), c.cotizacion);
    }
}

// The walk starts at the row in force on the origin date and keeps rows whose fecha_desde is
// before the destination. From 15/02 to 01/04 it gives February and March, but not April. The
// single-day case 10/01 to 10/01 still gives the January row. With no row in force at the origin,
// it gives nothing. fecha_desde comes back as a date, shown as ISO text.
TEST(Statements, CursorIndicesStartsAtTheRowInForceAndStopsBeforeTheDestination) {
    TestDatabase db;
    db.load("TValores_indices_act", "fecha_desde,valor\n"
                                    "01/01/2020,1\n"
                                    "01/02/2020,2\n"
                                    "01/03/2020,3\n"
                                    "01/04/2020,4\n");
    auto conn = db.open();
    Statements s(*conn);
    struct Case {
        QDate origen;
        QDate destino;
        QStringList fechas;
    };
    const std::vector<Case> cases{
        {QDate(2020, 2, 15), QDate(2020, 4, 1), {"2020-02-01", "2020-03-01"}},
        {QDate(2020, 3, 1), QDate(2020, 4, 2), {"2020-03-01", "2020-04-01"}},
        {QDate(2020, 1, 10), QDate(2020, 1, 10), {"2020-01-01"}},
        {QDate(2020, 5, 1), QDate(2020, 6, 1), {"2020-04-01"}},
        {QDate(2019, 12, 31), QDate(2020, 6, 1), {}}, // no row in force at the origin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origen.toString(Qt::ISODate).toStdString());
        openWith(s.QCursor_indices, {c.origen, c.destino});
        EXPECT_EQ(column(s.QCursor_indices, "fecha_desde"), c.fechas);
        // The type is checked only when a row exists, since the last case is empty.
        if (!s.QCursor_indices.isEmpty()) {
            EXPECT_TRUE(s.QCursor_indices.value("fecha_desde").isDate());
        }
    }
}

// The first row is the operation (ORDEN 1), with party fields blank-padded to their widths: 60, 11
// and 1 spaces. Each party follows as ORDEN 2, with TIPO_AUTOMOTOR as two spaces. patente joins
// Col01 and Col02 with '-'. The parties' order is not fixed, hence the sort after the first row.
TEST(Statements, RepComprobanteListsTheOperationThenItsParties) {
    TestDatabase db;
    db.load("TActividades", kActividades);
    db.load("TRetenidos", "Retenido_id,Razon_social,Tipo_doc,Cuit_doc\n"
                          "1,Perez Juan,D,20111222\n"
                          "2,Gomez SA,C,30712345678\n"
                          "3,Otra parte,D,1234\n");
    db.load("TOperaciones_temp",
            "Operacion_id,Agente_id,Codigo_actividad,Fecha_operacion,Tipo_automotor,Col01,Col02\n"
            "10,1,A1,15/03/2023,01,ABC,123\n"
            "11,1,B2,20/05/2023,02,XYZ,999\n");
    db.load("TIntervinientes_temp", "Operacion_id,Retenido_id\n10,1\n10,2\n11,3\n");
    auto conn = db.open();
    Statements s(*conn);
    Query& q = s.QRep_Comprobante;
    // This fills the twelve positions: agent, operation, year, month, year, month, and then the
    // same six again.
    auto openFor = [&](int agent, int op, int year, int month) {
        openWith(q, {agent, op, year, month, year, month, agent, op, year, month, year, month});
    };

    openFor(1, 10, 2023, 3);
    ASSERT_EQ(q.recordCount(), 3);
    EXPECT_EQ(column(q, "ORDEN"), QStringList({"1", "2", "2"}));
    EXPECT_EQ(q.value("RAZON_SOCIAL").asText(), QString(60, ' '));
    EXPECT_EQ(q.value("CUIT").asText(), QString(11, ' '));
    EXPECT_EQ(q.value("TIPO_DOC").asText(), " ");
    EXPECT_EQ(q.value("TIPO_AUTOMOTOR").asText(), "01");
    EXPECT_EQ(q.value("FECHA_OPERACION"), Value(QDate(2023, 3, 15)));
    EXPECT_TRUE(q.value("FECHA_OPERACION").isDate());
    EXPECT_EQ(column(q, "DES_ACT"), QStringList({"Compraventa", "Compraventa", "Compraventa"}));
    EXPECT_EQ(column(q, "patente"), QStringList({"ABC-123", "ABC-123", "ABC-123"}));
    EXPECT_EQ(sorted(column(q, "RAZON_SOCIAL").mid(1)), QStringList({"Gomez SA", "Perez Juan"}));
    EXPECT_EQ(sorted(column(q, "CUIT").mid(1)), QStringList({"20111222", "30712345678"}));
    EXPECT_EQ(column(q, "TIPO_AUTOMOTOR").mid(1), QStringList({"  ", "  "}));

    // The act's row in force for the period given, not the first one of its code.
    openFor(1, 10, 2022, 12);
    EXPECT_EQ(column(q, "DES_ACT"),
              QStringList({"Compraventa vieja", "Compraventa vieja", "Compraventa vieja"}));

    // B2's only row ended in 202012, so in 2023 it has no act in force and nothing at all is
    // listed.
    openFor(1, 11, 2023, 5); // act out of force: neither the operation nor its party
    EXPECT_TRUE(q.isEmpty());
    openFor(2, 10, 2023, 3); // another agent
    EXPECT_TRUE(q.isEmpty());
}

// Only the agent's operations of that year and anticipo are listed, annulled ones included, in
// date order (10/05 before 20/05). Operation 3 is dropped because B2 is out of force in 2023. An
// empty Col02 makes patente null, not "JKL-". For 2022/12 the act's older row gives its
// description.
TEST(Statements, DetSoloOperacionesListsTheDeclarationWithTheActInForce) {
    TestDatabase db;
    db.load("TActividades", kActividades);
    db.load("TOperaciones", "Operacion_id,Agente_id,Anio,Anticipo,Codigo_actividad,"
                            "Fecha_operacion,Col01,Col02,Anulado\n"
                            "1,1,2023,5,A1,20/05/2023,ABC,123,N\n"
                            "2,1,2023,5,A1,10/05/2023,DEF,456,S\n"
                            "3,1,2023,5,B2,12/05/2023,GHI,789,N\n" // act out of force
                            "4,1,2023,5,A1,20/05/2023,JKL,,N\n"
                            "5,1,2023,4,A1,20/04/2023,MNO,111,N\n"
                            "6,2,2023,5,A1,20/05/2023,PQR,222,N\n"
                            "7,1,2022,12,A1,15/12/2022,STU,333,N\n");
    auto conn = db.open();
    Statements s(*conn);
    Query& q = s.QDet_solo_operaciones;

    openWith(q, {1, 2023, 5});
    EXPECT_EQ(column(q, "OPERACION_ID"), QStringList({"2", "1", "4"}));
    EXPECT_EQ(column(q, "DES_ACT"), QStringList({"Compraventa", "Compraventa", "Compraventa"}));
    EXPECT_EQ(column(q, "patente"), QStringList({"DEF-456", "ABC-123", "<null>"}));
    EXPECT_EQ(column(q, "ANULADO"), QStringList({"S", "N", "N"}));

    openWith(q, {1, 2022, 12});
    EXPECT_EQ(column(q, "OPERACION_ID"), QStringList({"7"}));
    EXPECT_EQ(column(q, "DES_ACT"), QStringList({"Compraventa vieja"}));
}

// Only agent 1's pending operations (no Anio and no Anticipo) whose Anulado equals the parameter
// are listed, in date order: 2 (10/05) before 1 (20/05). Row 7's empty flag matches neither 'N'
// nor 'S', and row 6 is not pending.
TEST(Statements, SoloOperacionesNullListsPendingOperationsByAnnulledFlag) {
    TestDatabase db;
    db.load("TOperaciones", "Operacion_id,Agente_id,Anio,Anticipo,Fecha_operacion,Anulado\n"
                            "1,1,,,20/05/2023,N\n"
                            "2,1,,,10/05/2023,N\n"
                            "3,1,,,15/05/2023,S\n"
                            "4,1,2023,4,01/04/2023,N\n" // declared
                            "5,2,,,01/05/2023,N\n"      // another agent
                            "6,1,2023,,05/05/2023,N\n"  // not pending
                            "7,1,,,05/05/2023,\n");     // no flag: neither list
    auto conn = db.open();
    Statements s(*conn);
    struct Case {
        const char* anulado;
        QStringList operaciones;
    };
    for (const Case& c : std::vector<Case>{{"N", {"2", "1"}}, {"S", {"3"}}}) {
        SCOPED_TRACE(c.anulado);
        openWith(s.QSoloOperacionesNull, {1, c.anulado});
        EXPECT_EQ(column(s.QSoloOperacionesNull, "OPERACION_ID"), c.operaciones);
    }
}

// Every operation with neither Anio nor Anticipo is stamped, of any agent and annulled or not, and
// the call returns the count, 3. Row 4 keeps its own period, and row 5, with a year but no
// anticipo, is left alone.
TEST(Statements, UpdDeclOperacionesStampsEveryPendingOperation) {
    TestDatabase db;
    db.load("TOperaciones", "Operacion_id,Agente_id,Anio,Anticipo,Anulado\n"
                            "1,1,,,N\n"
                            "2,1,,,S\n" // annulled, stamped too
                            "3,2,,,N\n" // of any agent
                            "4,1,2023,4,N\n"
                            "5,1,2023,,N\n");
    auto conn = db.open();
    Statements s(*conn);
    s.QUpdDeclOperaciones.setParam("P_ANIO", 2023);
    s.QUpdDeclOperaciones.setParam("P_ANTICIPO", 5);
    EXPECT_EQ(s.QUpdDeclOperaciones.execSql(), 3);
    EXPECT_EQ(rowsOf(*conn,
                     "select Operacion_id || ':' || coalesce(Anio, '') || '/' || "
                     "coalesce(Anticipo, '') as p from TOperaciones order by Operacion_id",
                     "p"),
              QStringList({"1:2023/5", "2:2023/5", "3:2023/5", "4:2023/4", "5:2023/"}));
}

// Each statement deletes exactly the 'N' rows (2 of 4). 'S' and empty flags stay. Each case gets a
// fresh database, so earlier deletes do not affect it.
TEST(Statements, UnacceptedRowsDeletesOnlyRowsFlaggedN) {
    struct Case {
        const char* statement;
        const char* table;
        QByteArray csv;
        const char* key;
    };
    const std::vector<Case> cases{
        {"QNoAcepPadronRetenidos", "TRetenidos",
         "Retenido_id,Cuit_doc,Importado\n1,111,N\n2,222,S\n3,333,\n4,444,N\n", "Retenido_id"},
        {"QNoAceptoPartes", "TIntervinientes",
         "Operacion_id,Retenido_id,Acepto\n1,1,N\n1,2,S\n1,3,\n1,4,N\n", "Retenido_id"},
        {"QNoAceptoOperaciones", "TOperaciones", "Operacion_id,Acepto\n1,N\n2,S\n3,\n4,N\n",
         "Operacion_id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        TestDatabase db;
        db.load(c.table, c.csv);
        auto conn = db.open();
        Statements s(*conn);
        EXPECT_EQ(s.byName(c.statement).execSql(), 2);
        EXPECT_EQ(rowsOf(*conn, QStringLiteral("select %1 from %2 order by 1").arg(c.key, c.table),
                         c.key),
                  QStringList({"2", "3"}));
    }
}

TEST(Statements, RetenidosDeLaDeclJuradaNamesEachPartyOnce) {
    TestDatabase db;
    db.load("TRetenidos", "Retenido_id,Razon_social,Cuit_doc\n"
                          "1,Perez,1\n2,Gomez,2\n3,Otro periodo,3\n4,Otro agente,4\n5,Ninguna,5\n");
    db.load("TOperaciones", "Operacion_id,Agente_id,Anio,Anticipo\n"
                            "1,1,2023,5\n2,1,2023,5\n3,1,2023,4\n4,2,2023,5\n");
    db.load("TIntervinientes", "Operacion_id,Retenido_id\n1,1\n1,2\n2,1\n3,3\n4,4\n");
    auto conn = db.open();
    Statements s(*conn);
    // Perez is in operations 1 and 2 of the period but must appear once. Parties only of another
    // period or agent, or of no operation, are left out.
    openWith(s.QRetenidos_dela_DeclJurada, {1, 2023, 5});
    EXPECT_EQ(sorted(column(s.QRetenidos_dela_DeclJurada, "Razon_social")),
              QStringList({"Gomez", "Perez"}));
}

// Both share columns are set to the amount (p_impuesto fills two positions) on the given
// operation's rows only, so operation 2 keeps its 5. QImporte_x_parte then sums the shares: 12.5 ×
// 2 = 25.
TEST(Statements, UpdateImpPorParteWritesTheShareOnTheOperationsPartiesOnly) {
    TestDatabase db;
    db.load("TIntervinientes_temp",
            "Operacion_id,Retenido_id,Impuesto_x_parte,Total_Impuesto_x_parte\n"
            "1,1,,\n1,2,,\n2,1,5,5\n");
    auto conn = db.open();
    Statements s(*conn);
    s.QUpdate_Imp_x_parte.setParam("p_impuesto", 12.5);
    s.QUpdate_Imp_x_parte.setParam("p_operacion_id", 1);
    EXPECT_EQ(s.QUpdate_Imp_x_parte.execSql(), 2);
    EXPECT_EQ(rowsOf(*conn,
                     "select Impuesto_x_parte || '/' || Total_Impuesto_x_parte as p "
                     "from TIntervinientes_temp order by Operacion_id, Retenido_id",
                     "p"),
              QStringList({"12.5/12.5", "12.5/12.5", "5.0/5.0"}));
    openWith(s.QImporte_x_parte, {1});
    EXPECT_DOUBLE_EQ(s.QImporte_x_parte.value("TOTAL_INTERVINIENTES").asFloat(), 25);
}
