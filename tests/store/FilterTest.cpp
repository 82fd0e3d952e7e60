// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Filter.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <map>

using store::FieldKind;
using store::Filter;
using store::FilterColumn;
using store::FilterError;
using store::Value;

namespace {

// The columns a test table knows, matched without regard to case as the tables do.
FilterColumn resolveColumn(const QString& written) {
    // The map is built once on the first call. "Razon social" contains a space, so it can only be
    // written inside brackets, as one case below does.
    static const std::map<QString, FieldKind> columns{
        {"Anio", FieldKind::Integer},          {"Anticipo", FieldKind::SmallInt},
        {"Numero_recibo", FieldKind::AutoInc}, {"Presentada", FieldKind::Text},
        {"Anulado", FieldKind::Text},          {"Razon_social", FieldKind::Text},
        {"Razon social", FieldKind::Text},     {"Importe", FieldKind::Float},
        {"Fecha_operacion", FieldKind::Date},  {"Periodo_desde", FieldKind::Integer},
        {"Periodo_hasta", FieldKind::Integer},
    };
    for (const auto& [name, kind] : columns)
        if (name.compare(written, Qt::CaseInsensitive) == 0) return {'"' + name + '"', kind};
    throw FilterError("Campo desconocido en el filtro: " + written);
}

// A bound value with its kind, so that 3 and 3.0 and "3" read differently.
QString describe(const Value& v) {
    // Null is tested first and int before float, so each value gets exactly one prefix and an
    // integer never reads as float.
    if (v.isNull()) return "null";
    if (v.isInt()) return "int:" + v.asText();
    if (v.isFloat()) return "float:" + v.asText();
    if (v.isDate()) return "date:" + v.asText();
    return "text:" + v.asText();
}

QStringList describe(const std::vector<Value>& values) {
    QStringList out;
    for (const Value& v : values)
        out << describe(v);
    return out;
}

QString sqlOf(const QString& filter, std::vector<Value>& binds) {
    // toSql appends the literals to binds in the order they appear in the text, and returns SQL
    // that uses ? in their place.
    return Filter::parse(filter).toSql(resolveColumn, binds);
}

} // namespace

TEST(Filter, TranslatesToSqlWithBoundValues) {
    struct Case {
        QString filter;
        QString sql;
        QStringList binds;
    };
    // The expected SQL wraps each AND or OR group in one pair of parentheses, drops redundant ones
    // (((Anio = 1)) becomes "Anio" = ?), and always parenthesizes the operand of NOT. Comparing
    // with NULL through = or <>/!= becomes IS NULL or IS NOT NULL and binds nothing.
    const std::vector<Case> cases{
        {"Anio = 2024 AND Anticipo = 3",
         R"(("Anio" = ? AND "Anticipo" = ?))",
         {"int:2024", "int:3"}},
        {"(Anio IS NULL OR Presentada = 'S') and not Anulado = 'S'",
         R"((("Anio" IS NULL OR "Presentada" = ?) AND NOT ("Anulado" = ?)))",
         {"text:S", "text:S"}},
        {"Razon_social >= 'GA'", R"("Razon_social" >= ?)", {"text:GA"}},
        // AND binds tighter than OR; parentheses override it.
        {"Anio = 1 OR Anio = 2 AND Anticipo = 3",
         R"(("Anio" = ? OR ("Anio" = ? AND "Anticipo" = ?)))",
         {"int:1", "int:2", "int:3"}},
        {"(Anio = 1 Or Anio = 2) aNd Anticipo = 3",
         R"((("Anio" = ? OR "Anio" = ?) AND "Anticipo" = ?))",
         {"int:1", "int:2", "int:3"}},
        {"Anio = 1 AND Anio = 2 AND Anio = 3",
         R"(("Anio" = ? AND "Anio" = ? AND "Anio" = ?))",
         {"int:1", "int:2", "int:3"}},
        {"((Anio = 1))", R"("Anio" = ?)", {"int:1"}},
        // Null tests, including comparisons with NULL.
        {"Anio is not null AND Anticipo = NULL AND Presentada <> null OR Anulado != NULL",
         R"((("Anio" IS NOT NULL AND "Anticipo" IS NULL AND "Presentada" IS NOT NULL) OR "Anulado" IS NOT NULL))",
         {}},
        {"Anio != 1 AND Anio <> 2 AND Anio<3 AND Anio>4 AND Anio<=5 AND Anio>=-6 AND Anio=+7",
         R"(("Anio" <> ? AND "Anio" <> ? AND "Anio" < ? AND "Anio" > ? AND "Anio" <= ? AND "Anio" >= ? AND "Anio" = ?))",
         {"int:1", "int:2", "int:3", "int:4", "int:5", "int:-6", "int:7"}},
        {"NOT (Anio = 1 OR Anio = 2)", R"(NOT ("Anio" = ? OR "Anio" = ?))", {"int:1", "int:2"}},
        {"not not Anio is null", R"(NOT (NOT ("Anio" IS NULL)))", {}},
        // The activities in force in a period, as the entry screen writes it.
        {" PERIODO_DESDE <= 200603 AND ((PERIODO_HASTA IS NULL) OR (PERIODO_HASTA IS NOT NULL "
         "AND PERIODO_HASTA >= 200603))",
         R"(("Periodo_desde" <= ? AND ("Periodo_hasta" IS NULL OR ("Periodo_hasta" IS NOT NULL AND "Periodo_hasta" >= ?))))",
         {"int:200603", "int:200603"}},
        // Quotes: doubled inside, either kind of quote, the other kind plain.
        {"Razon_social = 'O''Brien'", R"("Razon_social" = ?)", {"text:O'Brien"}},
        {R"(Razon_social = "dijo ""hola"" y 'chau'")",
         R"("Razon_social" = ?)",
         {R"(text:dijo "hola" y 'chau')"}},
        {"Razon_social = ''", R"("Razon_social" = ?)", {"text:"}},
        {"[Razon social] = 'x'", R"("Razon social" = ?)", {"text:x"}},
        // Literals take the kind of their column.
        {"Presentada = 5", R"("Presentada" = ?)", {"text:5"}},
        {"Anio = '2024' AND Numero_recibo = 12",
         R"(("Anio" = ? AND "Numero_recibo" = ?))",
         {"int:2024", "int:12"}},
        {"Importe > 1.5 AND Importe < 100",
         R"(("Importe" > ? AND "Importe" < ?))",
         {"float:1.5", "float:100"}},
        // Dates are written day first and bound in their stored form.
        {"Fecha_operacion < '01/04/2024'", R"("Fecha_operacion" < ?)", {"text:2024-04-01"}},
        {"Fecha_operacion >= '1/2/2024' AND Fecha_operacion <= \"29/02/2024\"",
         R"(("Fecha_operacion" >= ? AND "Fecha_operacion" <= ?))",
         {"text:2024-02-01", "text:2024-02-29"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        // A value bound before the call must stay first, which shows that toSql appends to the
        // vector instead of replacing it.
        std::vector<Value> binds{Value("antes")}; // values already bound stay first
        EXPECT_EQ(sqlOf(c.filter, binds), c.sql);
        EXPECT_EQ(describe(binds), QStringList{"text:antes"} + c.binds);
    }
}

TEST(Filter, BlankTextIsTheEmptyFilter) {
    // Spaces, tabs and newlines all count as blank, not only the empty string.
    for (const QString text : {"", "   ", "\t\n"}) {
        const Filter f = Filter::parse(text);
        EXPECT_TRUE(f.isEmpty());
        std::vector<Value> binds;
        // A blank filter yields an empty string rather than an always-true condition, and it binds
        // nothing.
        EXPECT_EQ(f.toSql(resolveColumn, binds), QString());
        EXPECT_TRUE(binds.empty());
    }
    EXPECT_TRUE(Filter().isEmpty());
    EXPECT_FALSE(Filter::parse("Anio = 1").isEmpty());
}

TEST(Filter, QuotedTextNeverBecomesSql) {
    std::vector<Value> binds;
    // The doubled quote keeps everything up to the last quote inside one literal, so OR 1=1 --
    // reaches the database only as bound text.
    EXPECT_EQ(sqlOf("Razon_social = 'x'' OR 1=1 --'", binds), R"("Razon_social" = ?)");
    EXPECT_EQ(describe(binds), QStringList{"text:x' OR 1=1 --"});

    // Outside quotes the same attempt is not a filter at all.
    EXPECT_THROW(Filter::parse("Razon_social = 'x' OR 1=1 --"), FilterError);
    EXPECT_THROW(Filter::parse("Razon_social = 'x'; DROP TABLE TOperaciones"), FilterError);
}

TEST(Filter, MalformedTextIsRefused) {
    // Each text fails in parse itself, before any column is resolved. The 1000-deep case is
    // refused for its nesting even though the expression inside is valid.
    const std::vector<QString> cases{
        "(Anio = 1",                                          // unbalanced
        "(Anio = 1 OR (Anio = 2)",                            //
        "Anio = 1)",                                          //
        "()",                                                 //
        "Anio =",                                             // missing literal
        "Anio = AND Anticipo = 3",                            //
        "Anio = Anticipo",                                    // a column is no literal
        "Importe = 1,5",                                      // decimal comma
        "Importe = 1.",                                       //
        "Anio = 12abc",                                       //
        "Anio == 1",                                          // unknown operators
        "Anio => 1",                                          //
        "Anio ! 1",                                           //
        "Anio LIKE '20%'",                                    //
        "Anio = 1 Anticipo = 2",                              // trailing garbage
        "Anio = 1 AND",                                       //
        "Anio = 1 xyz",                                       //
        "Razon_social = 'abc",                                // unterminated
        "Razon_social = \"abc",                               //
        "Razon_social = 'abc''",                              //
        "[Razon social = 'x'",                                //
        "[] = 'x'",                                           //
        "= 1",                                                // missing column
        "2024 = Anio",                                        //
        "AND = 1",                                            //
        "NOT",                                                //
        "Anio IS 1",                                          // bad null tests
        "Anio IS NOT",                                        //
        "Anio < NULL",                                        //
        "Año = 2024",                                         // names outside brackets are ASCII
        QString(1000, '(') + "Anio = 1" + QString(1000, ')'), // nesting beyond reason
    };
    for (const QString& text : cases) {
        // Only the first 80 characters go into the trace, so the long nesting case does not flood
        // the output.
        SCOPED_TRACE(text.left(80).toStdString());
        EXPECT_THROW(Filter::parse(text), FilterError);
    }
}

TEST(Filter, ErrorSaysWhatAndWhere) {
    try {
        Filter::parse("(Anio = 1 OR Anio = 2");
        FAIL() << "no error";
    } catch (const FilterError& e) {
        // Positions count from 1. The text is 21 characters long, so position 22 is just past its
        // end, where the missing ')' was expected.
        EXPECT_EQ(e.message(),
                  QString("Error en la expresión del filtro: se esperaba ')' en la posición 22"));
        // what() carries the same message encoded as UTF-8.
        EXPECT_EQ(QString::fromUtf8(e.what()), e.message());
    }
}

TEST(Filter, ValuesThatDoNotFitTheirColumnAreRefused) {
    struct Case {
        QString filter;
        QString message;
    };
    // Every filter here parses; the error comes only from toSql, once the column's kind is known.
    // Positions point at the start of the literal: in "Anio = 2024.5" the 2 is the eighth
    // character. Cases with an empty message check only that some FilterError is thrown.
    const std::vector<Case> cases{
        {"Anio = 2024.5", "Error en la expresión del filtro: el valor 2024.5 no es un número "
                          "entero válido para el campo Anio en la posición 8"},
        {"Anio = 'abc'", ""},
        {"Anticipo = '3.0'", ""},
        {"Anio = 99999999999999999999", ""},
        {"Importe = 'uno'", ""},
        {"Importe = '1,5'", ""},
        {"Fecha_operacion = '31/02/2024'",
         "Error en la expresión del filtro: el valor '31/02/2024' no es una fecha dd/mm/aaaa "
         "válida para el campo Fecha_operacion en la posición 19"},
        {"Fecha_operacion = '2024-04-01'", ""},
        {"Fecha_operacion = '01/04/24'", ""},
        {"Fecha_operacion = '13/13/2024'", ""},
        {"Fecha_operacion = 20240401", ""},
        {"Anio = 1 OR Desconocido = 1", "Campo desconocido en el filtro: Desconocido"},
        {"Desconocido IS NULL", "Campo desconocido en el filtro: Desconocido"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        const Filter f = Filter::parse(c.filter);
        // Starts with one value already bound, so the size check below can see anything a failing
        // call added.
        std::vector<Value> binds{Value(1)};
        try {
            f.toSql(resolveColumn, binds);
            ADD_FAILURE() << "no error";
        } catch (const FilterError& e) {
            if (!c.message.isEmpty()) {
                EXPECT_EQ(e.message(), c.message);
            }
        }
        // In "Anio = 1 OR Desconocido = 1" the literal for Anio comes before the unknown column,
        // yet no value may remain, so toSql adds nothing when it fails.
        EXPECT_EQ(binds.size(), 1u) << "a failed conversion binds nothing";
    }
}
