// SPDX-License-Identifier: GPL-3.0-or-later
// Update interest (currency, convertibility coefficient and daily rates) and late surcharge.
#include "operations/Interest.h"
#include "fixtures/TestDatabase.h"
#include "store/TDModulo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

using fixtures::ScriptedDialogs;
using fixtures::TestDatabase;
using store::TDModulo;

namespace {

// Current currency "$"; amounts dated before 01/04/1991 take the convertibility coefficient.
const QByteArray kParams = "Constante,Valor,Vigencia_desde,Vigencia_hasta\n"
                           "FECHA_HASTA_COEFICIENTE,01/04/1991,200001,\n"
                           "MONEDA_VIGENTE,$,200001,\n";

// "A" has a quote change on 01/03/1991; "U" is quoted 8 until 15/03/2020 and 4 from then on.
const QByteArray kQuotes = "moneda,fecha_desde,COTIZACION\n"
                           "A,01/01/1990,5000\n"
                           "A,01/03/1991,10000\n"
                           "U,01/01/1991,8\n"
                           "U,15/03/2020,4\n";

// A data module over a test database holding the given reference rows.
struct Module : fixtures::TestModule {
    Module(const QByteArray& quotes, const QByteArray& coefficients, const QByteArray& rates) {
        db.load("TParametros", kParams);
        db.load("TCotizaciones_monedas", quotes);
        db.load("TCoeficiente_x_indice", "mes,VALOR\n" + coefficients);
        db.load("TValores_indices_act", "fecha_desde,valor\n" + rates);
        create();
    }
};

// Takes day, month and year in the order the dates are written in the CSV rows, and swaps them
// into the year-first order QDate needs.
QDate d(int day, int month, int year) {
    return QDate(year, month, day);
}

} // namespace

// Each pair counts the days from a to b: 28/02/2024 to 01/03/2024 crosses 29 February, so it gives
// 2. 31/12/1990 to 01/01/1992 is the 365 days of 1991 plus one.
TEST(InterestDays, WholeDaysBetweenDates) {
    struct Case {
        QDate a, b;
        int days;
    };
    const std::vector<Case> cases{
        {d(10, 3, 2020), d(10, 3, 2020), 0}, {d(10, 3, 2020), d(11, 3, 2020), 1},
        {d(28, 2, 2024), d(1, 3, 2024), 2}, // leap year
        {d(28, 2, 2023), d(1, 3, 2023), 1},  {d(31, 12, 1990), d(1, 1, 1992), 366},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(operations::Dias_entre_fechas(c.a, c.b), c.days);
    }
}

TEST(InterestConversion, CurrencyCoefficientAndDailyRates) {
    struct Case {
        const char* name;
        QByteArray coefficients, rates;
        const char* origen;
        const char* destino;
        QDate fechaOrigen;
        double importe;
        QDate fechaDestino;
        double value;
        // Code and message default to success, so passing cases give only the expected value.
        // Failing cases repeat their negative code as the value because the result carries the
        // code there too.
        int code = 0;
        const char* error = "";
    };
    const QDate D = d(10, 3, 2020);
    const QDate U = D.addDays(10);
    const char* sin = "SIN COEFICIENTE DE CONVERTIBILIDAD";
    const char* varios = "VARIOS COEFICIENTE DE CONVERTIBILIDAD";
    // The rates are simple percentages a day that add up, not compound. With two rates, 10/03 to
    // 14/03 is 4 days at 0.1 (0.4 %) and 14/03 to 20/03 is 6 days at 0.2 (1.2 %), giving 1.016.
    // With a coefficient, 2 × 1.01 gives 2.02. A's quote of 10000 at D gives 10100. U's quote of 4
    // at U gives 1.01 / 4 = 0.2525. On the same day only the quotes apply: 10000 / 4 = 2500.
    const std::vector<Case> cases{
        // Days are counted from the origin date, not from the start of the rate in force.
        {"one rate since before the due date", "", "01/01/2020,0.1\n", "$", "$", D, 1.0, U, 1.01},
        {"two rates", "", "01/01/2020,0.1\n14/03/2020,0.2\n", "$", "$", D, 1.0, U, 1.016},
        {"rates starting on or after the destination are left out", "",
         "01/01/2020,0.1\n20/03/2020,5\n01/04/2020,7\n", "$", "$", D, 1.0, U, 1.01},
        {"rates only after the origin leave the amount", "", "11/03/2020,0.1\n", "$", "$", D, 1.0,
         U, 1.0},
        {"no rate at all leaves the amount", "", "", "$", "$", D, 3.5, U, 3.5},
        {"coefficient of the origin's month", "01/03/1991,2\n", "", "$", "$", d(15, 3, 1991), 1.0,
         d(25, 3, 1991), 2.0},
        {"coefficient before the daily rates", "01/02/1991,7\n01/03/1991,2\n", "01/01/1991,0.1\n",
         "$", "$", d(15, 3, 1991), 1.0, d(25, 3, 1991), 2.02},
        {"no coefficient on the cut-off date itself", "", "01/01/1991,0.1\n", "$", "$",
         d(1, 4, 1991), 1.0, d(11, 4, 1991), 1.01},
        {"no coefficient for the month", "01/02/1991,2\n01/04/1991,2\n", "01/01/1991,0.1\n", "$",
         "$", d(31, 3, 1991), 1.0, d(10, 4, 1991), -36, -36, sin},
        {"two coefficients for the month", "01/03/1991,2\n01/03/1991,3\n", "01/01/1991,0.1\n", "$",
         "$", d(31, 3, 1991), 1.0, d(10, 4, 1991), -37, -37, varios},
        {"the failure is passed on before any quote", "", "", "A", "U", d(31, 3, 1991), 1.0,
         d(10, 4, 1991), -36, -36, sin},
        {"origin currency quote in force at the origin", "", "01/01/2020,0.1\n", "A", "$", D, 1.0,
         U, 10100.0},
        {"destination quote in force at the destination divides", "", "01/01/2020,0.1\n", "$", "U",
         D, 1.0, U, 0.2525},
        {"same dates apply the quotes only", "", "01/01/2020,0.1\n", "A", "U", U, 1.0, U, 2500.0},
        {"origin after destination takes no coefficient", "", "01/01/1991,0.1\n", "A", "$",
         d(15, 2, 1991), 1.0, d(10, 2, 1991), 5000.0},
        {"destination currency without a quote at the destination", "", "01/01/2020,0.1\n", "$",
         "U", D, 1.0, d(1, 1, 1990), -42, -42,
         "NO EXISTE COTIZACIÓN DE LA MONEDA U AL 01/01/1990."},
        {"negative amount", "01/03/1991,2\n", "01/01/2020,0.1\n", "$", "$", D, -1.0, U, -41, -41,
         "IMPORTE NEGATIVO."},
    };
    // A fresh module for each case keeps one case's coefficient and rate rows out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Module m(kQuotes, c.coefficients, c.rates);
        const operations::Amount r = operations::Convertir_moneda_actualizada(
            *m.dm, c.origen, c.destino, c.fechaOrigen, c.importe, c.fechaDestino);
        EXPECT_NEAR(r.value, c.value, 1e-9);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.error, QString::fromUtf8(c.error));
    }
}

// 250 × 2 = 500. Then 15/03 to 20/03 at 0.1 % and 20/03 to 25/03 at 0.2 % add 1.5 %, so 500 ×
// 1.015 = 507.5.
TEST(InterestConversion, UpdateByIndicesScalesTheGivenAmount) {
    // Coefficient 2 on 250, then 5 days at 0.1 % and 5 days at 0.2 %.
    Module m(kQuotes, "01/03/1991,2\n", "01/01/1991,0.1\n20/03/1991,0.2\n");
    const operations::Amount r =
        operations::Actualizar_por_indices(*m.dm, 250.0, d(15, 3, 1991), d(25, 3, 1991));
    EXPECT_NEAR(r.value, 507.5, 1e-9);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.error.isEmpty());
}

TEST(InterestSurcharge, FactorGrowsInStepsWithTheDaysLate) {
    Module m("moneda,fecha_desde,COTIZACION\n$,01/01/2000,1\n", "", "");
    const QDate due = d(10, 1, 2020);
    // With quote 1 and amount 200 the factor steps are 0.15 for 1 to 29 days late, 0.35 for 30 to
    // 60, 0.65 for 61 to 90 and 1.0 from 91 on. The pairs sit on both edges of each step.
    const std::vector<std::pair<int, double>> cases{
        {1, 30.0},   {29, 30.0},  {30, 70.0},  {60, 70.0},
        {61, 130.0}, {90, 130.0}, {91, 200.0}, {400, 200.0},
    };
    for (const auto& [days, surcharge] : cases) {
        SCOPED_TRACE(days);
        EXPECT_NEAR(operations::Calcular_recargo_mora(*m.dm, due.addDays(days), due, 200.0),
                    surcharge, 1e-9);
    }
}

TEST(InterestSurcharge, UsesTheQuotesOfTheCurrenciesInForceAtBothDates) {
    Module m("moneda,fecha_desde,COTIZACION\n"
             "X,01/01/2000,2\n"
             "Y,01/03/2000,3\n"
             "Z,01/01/2001,5\n",
             "", "");
    struct Case {
        QDate update, due;
        double surcharge;
    };
    // The surcharge is the factor times the amount times the due-date quote times the update-date
    // quote: 0.15 × 100 × 2 × 3 = 90 in the mixed case. Z's quote starts in 2001, so it plays no
    // part in these 2000 dates.
    const std::vector<Case> cases{
        {d(20, 1, 2000), d(10, 1, 2000), 60.0},  // X at both: 0.15 x 2 x 100 x 2
        {d(1, 3, 2000), d(20, 2, 2000), 90.0},   // X at the due date, Y at the update
        {d(20, 3, 2000), d(10, 3, 2000), 135.0}, // Y at both
        {d(10, 1, 2000), d(31, 12, 1999), 0.0},  // no currency at the due date: quote 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.update.toString(Qt::ISODate).toStdString());
        EXPECT_NEAR(operations::Calcular_recargo_mora(*m.dm, c.update, c.due, 100.0), c.surcharge,
                    1e-9);
    }
}
