// SPDX-License-Identifier: GPL-3.0-or-later
// The stamp tax of the operation being entered: paths, minimum, complement, shares, late
// amounts and the copy of the results into the stored fields.
#include "fixtures/OperationEntry.h"
#include "store/TDModulo.h"

#include <gtest/gtest.h>

using fixtures::OperationEntry;
using store::Value;

namespace {

const QDate kToday(2026, 6, 15);
const char* const kSinAvaluo = "No se posee Avaluo para esa Marca, Modelo y Año de Fabricación.";

// These helpers pick the Value type: n gives a double and i an int64, and each field expects one
// or the other.
Value n(double x) {
    return Value(x);
}
Value i(std::int64_t x) {
    return Value(x);
}
Value s(const char* x) {
    return Value(QString::fromUtf8(x));
}

} // namespace

TEST(TaxComputation, WithoutVehicleTheTaxIsTheRateOrTheMinimum) {
    struct Case {
        double base, tax, complement, total;
    };
    // With no vehicle the tax is 1.5 % of the amount, floored at the minimum of 50. For 10000 that
    // is 150 with no complement. For 1000 it is 15, so a complement of 35 brings it to 50. Nothing
    // is late, so the total equals the tax.
    for (const Case c : {Case{10000.0, 150.0, 0.0, 150.0}, Case{1000.0, 50.0, 35.0, 50.0}}) {
        SCOPED_TRACE(c.base);
        OperationEntry e(kToday);
        e.begin(kToday, "0000001");
        e.set("Base_imponible", n(c.base));
        e.set("Porcentaje_transferencia", n(100));
        EXPECT_DOUBLE_EQ(e.number("Alicuota_calc"), 1.5);
        EXPECT_DOUBLE_EQ(e.number("Minimo_calc"), 50.0);
        EXPECT_DOUBLE_EQ(e.number("Comple_min_Calc"), c.complement);
        EXPECT_DOUBLE_EQ(e.number("Impuesto_sellosCalc"), c.tax);
        EXPECT_DOUBLE_EQ(e.number("Interes_calc"), 0.0);
        EXPECT_DOUBLE_EQ(e.number("Total_retenido"), c.total);
        EXPECT_FALSE(e.view.brandModelGroup);
        EXPECT_FALSE(e.view.weightField);
    }
}

TEST(TaxComputation, AmountsAtTheHalfCentRoundAsTheDoubleHeld) {
    // 1.5 % of 505 is just below 7.575 in extended precision and just above it as a double.
    OperationEntry e(kToday);
    e.begin(kToday, "0000007");
    e.set("Base_imponible", n(505));
    // Exact equality, not a tolerance: 7.57 would mean the amount was rounded before it was held
    // as a double.
    EXPECT_EQ(e.number("Impuesto_sellosCalc"), 7.58);
    EXPECT_EQ(e.number("Total_retenido"), 7.58);
}

TEST(TaxComputation, MinimumAndTaxFromOneAmountLeaveNoComplement) {
    // Without a valuation the minimum is the rate on the amount, formed in another order than
    // the tax: for 1.5 % of 105 one extended result lies above 1.575 and the other below, but
    // both are held in the same double, so neither a cent of complement appears.
    OperationEntry e(kToday);
    e.begin(kToday, "0000007");
    e.set("Tipo_automotor", s("01"));
    e.set("Anio_fabricacion", i(2021));
    // The missing valuation for FIA-PAL in 2021 is told when the brand/model code is set, before
    // the amount is set.
    e.dialogs.expect("Atención", QString::fromUtf8(kSinAvaluo));
    e.set("Cod_marca_modelo", s("FIA-PAL"));
    e.set("Base_imponible", n(105));
    e.set("Porcentaje_transferencia", n(100));
    EXPECT_EQ(e.number("Minimo_calc"), 1.57);
    EXPECT_EQ(e.number("Comple_min_Calc"), 0.0);
    EXPECT_EQ(e.number("Impuesto_sellosCalc"), 1.57);
}

TEST(TaxComputation, AnActWhoseRateChangedIsReadFromTheRowInForce) {
    struct Case {
        QDate date;
        const char* description;
        double rate, minimum, tax;
        const char* divisible;
    };
    // Act 0000008 has two rows. An operation dated 10/12/2024 reads the earlier one (1 %, minimum
    // 10, so 100 on 10000, not divisible). Today reads the later one (2 %, minimum 20, so 200,
    // divisible).
    const Case cases[] = {{QDate(2024, 12, 10), "Tasa anterior", 1.0, 10.0, 100.0, "N"},
                          {kToday, "Tasa nueva", 2.0, 20.0, 200.0, "S"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        OperationEntry e(kToday);
        e.begin(c.date, "0000008");
        e.set("Base_imponible", n(10000));
        EXPECT_EQ(e.text("Actividad_look").toStdString(), c.description);
        EXPECT_DOUBLE_EQ(e.number("Alicuota_calc"), c.rate);
        EXPECT_DOUBLE_EQ(e.number("Minimo_calc"), c.minimum);
        EXPECT_DOUBLE_EQ(e.number("Impuesto_sellosCalc"), c.tax);
        EXPECT_EQ(e.text("Divisible_look").toStdString(), c.divisible);
    }
}

TEST(TaxComputation, ValuationPathTakesTheTransferredShareWhenItExceedsTheAmount) {
    struct Case {
        double percentage, minimum, complement;
    };
    // The valuation is 150000 and the rate is 1 %, so the amount 100000 taxes 1000. At 100 % the
    // share of the valuation, 150000, exceeds the amount: the minimum is 1500 and the complement
    // 500. At 50 % the share, 75000, is below the amount, so the minimum is the 1000 from the
    // amount and there is no complement.
    for (const Case c : {Case{100.0, 1500.0, 500.0}, Case{50.0, 1000.0, 0.0}}) {
        SCOPED_TRACE(c.percentage);
        OperationEntry e(kToday);
        e.begin(kToday, "0000002");
        e.set("Tipo_automotor", s("01"));
        e.set("Anio_fabricacion", i(2020));
        e.set("Cod_marca_modelo", s("FIA-PAL"));
        e.set("Base_imponible", n(100000));
        e.set("Porcentaje_transferencia", n(c.percentage));
        EXPECT_DOUBLE_EQ(e.number("Minimo_calc"), c.minimum);
        EXPECT_DOUBLE_EQ(e.number("Comple_min_Calc"), c.complement);
        EXPECT_DOUBLE_EQ(e.number("Impuesto_sellosCalc"), 1000.0 + c.complement);
        EXPECT_DOUBLE_EQ(e.number("Impu_x_Avaluo_Calc"), 150000.0);
        // The code FIA-PAL is split at the dash into brand and model.
        EXPECT_EQ(e.text("Marca_calc"), "FIA");
        EXPECT_EQ(e.text("Modelo_calc"), "PAL");
        EXPECT_TRUE(e.view.brandModelGroup);
        EXPECT_FALSE(e.view.weightField);
    }
}

TEST(TaxComputation, PathFollowsTypeAndAgeOfTheVehicle) {
    // CANT_ANIO_POR_AVALUO is 10 and today is in 2026: 2016 is the oldest valuation year.
    struct Case {
        const char* tipo;
        std::int64_t anio;
        bool byWeight;
    };
    // Type 01 from 2016 on takes the valuation path, and older type 01 vehicles take the weight
    // path. Types 30, 41 and 42 take the weight path whatever the year. An empty type shows the
    // brand/model group.
    const Case cases[] = {{"01", 2016, false}, {"01", 2015, true}, {"30", 2024, true},
                          {"41", 2024, true},  {"42", 2024, true}, {"", 2020, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.anio));
        OperationEntry e(kToday);
        e.begin(kToday, "0000005");
        e.set("Tipo_automotor", s(c.tipo));
        e.set("Anio_fabricacion", i(c.anio));
        e.set("Base_imponible", n(100));
        EXPECT_EQ(e.view.weightField, c.byWeight);
        EXPECT_EQ(e.view.brandModelGroup, !c.byWeight);
        EXPECT_EQ(e.view.focus, std::string(c.byWeight ? "DBEPeso" : "DBLookupComboBox3"));
    }
}

TEST(TaxComputation, TablePathTakesTheTransferredShareOfTheTableTax) {
    struct Case {
        const char* name;
        const char* act;
        std::int64_t peso;
        double percentage, minimum;
    };
    // Table 1, year 2010, weights 0 to 1500: tax 1000, times PORCENTAJE_MINIMO_LEGAL 0.5.
    const Case cases[] = {
        {"whole vehicle", "0000005", 1200, 100.0, 500.0},
        {"half of it", "0000005", 1200, 50.0, 250.0},
        {"upper end of the weight range", "0000005", 1500, 100.0, 500.0},
        {"no weight range: the activity's minimum", "0000001", 1501, 100.0, 50.0},
        {"share below the activity's minimum", "0000001", 1200, 5.0, 50.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OperationEntry e(kToday);
        e.begin(kToday, c.act);
        e.set("Tipo_automotor", s("01"));
        e.set("Anio_fabricacion", i(2010));
        e.set("Peso", i(c.peso));
        e.set("Base_imponible", n(100));
        e.set("Porcentaje_transferencia", n(c.percentage));
        // 1000 × 0.5 = 500, times the share: 250 at 50 %. 1500 falls inside the range, but 1501
        // falls in none, so the activity's minimum of 50 applies. 5 % of 500 is 25, which the
        // minimum of 50 replaces.
        EXPECT_DOUBLE_EQ(e.number("Minimo_calc"), c.minimum);
        // The rate on an amount of 100 gives at most 2, so in every case the tax is the minimum.
        EXPECT_DOUBLE_EQ(e.number("Impuesto_sellosCalc"), std::max(c.minimum, 2.0));
        EXPECT_TRUE(e.number("Impu_x_Avaluo_Calc") == 0.0);
    }
}

TEST(TaxComputation, MissingValuationIsToldOncePerSettingOfTheFlag) {
    OperationEntry e(kToday);
    e.begin(kToday, "0000002");
    e.set("Tipo_automotor", s("01"));
    e.set("Anio_fabricacion", i(2021));
    e.dialogs.expect("Atención", QString::fromUtf8(kSinAvaluo));
    e.set("Cod_marca_modelo", s("FIA-PAL"));
    e.set("Base_imponible", n(1000));
    e.set("Porcentaje_transferencia", n(100));
    // Setting the amount and the percentage after the notice adds no second notice. The tax falls
    // back to 1 % of 1000.
    EXPECT_EQ(e.dialogs.shown.size(), 1u);
    EXPECT_DOUBLE_EQ(e.number("Impu_x_Avaluo_Calc"), 0.0);
    EXPECT_DOUBLE_EQ(e.number("Impuesto_sellosCalc"), 10.0);

    // A new year sets the flag again (and clears the brand/model code) without telling about
    // the combination it replaces.
    e.set("Anio_fabricacion", i(2022));
    EXPECT_EQ(e.dialogs.shown.size(), 1u);
    e.dialogs.expect("Atención", QString::fromUtf8(kSinAvaluo));
    e.set("Cod_marca_modelo", s("FIA-PAL"));
    EXPECT_EQ(e.dialogs.shown.size(), 2u);
}

TEST(TaxComputation, ValuationPathWaitsForTheBrandModelWhileItsGroupIsHidden) {
    OperationEntry e(kToday);
    e.begin(kToday, "0000001");
    e.view.brandModelGroup = false;
    e.set("Base_imponible", n(1000)); // no year yet: the activity's minimum
    // A year reaching the computation while the group is hidden, as when the row is read.
    e.op().field("Anio_fabricacion").onValidate = nullptr;
    e.set("Anio_fabricacion", i(2020));
    // The group is shown and the first minimum stands, with no valuation looked up.
    EXPECT_TRUE(e.view.brandModelGroup);
    EXPECT_DOUBLE_EQ(e.number("Minimo_calc"), 50.0);
    EXPECT_TRUE(e.text("Marca_calc").isEmpty());
}

TEST(TaxComputation, ManualMinimumAndExemptAgent) {
    struct Case {
        const char* name;
        bool exempt;
        bool vehicle;
        double minimum;
    };
    // Act 0000003 takes the typed minimum (120); its activity minimum is 80.
    const Case cases[] = {
        {"typed minimum, but the no-vehicle path takes the activity's", false, false, 80.0},
        {"exempt agent, the same", true, false, 80.0},
        {"the table path floors to the activity's minimum", false, true, 80.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OperationEntry e(kToday, c.exempt);
        e.begin(kToday, "0000003");
        e.set("Minimo", n(120));
        if (c.vehicle) {
            e.set("Tipo_automotor", s("41"));
            e.set("Anio_fabricacion", i(2010)); // no table row for 2010: 0, floored
        }
        e.set("Base_imponible", n(100));
        EXPECT_DOUBLE_EQ(e.number("Minimo_calc"), c.minimum);
    }
}

TEST(TaxComputation, LateOperationEarnsInterestAndSurcharge) {
    // Due date 10 days before today; tax 200.00 at 2 %; 0.1 % a day; surcharge factor 0.15.
    OperationEntry e(kToday);
    // Starting 25 days ago puts the due date 15 days later, 10 days before today. 200 × 0.1 % × 10
    // days = 2 interest. The 10 days late fall in the 0.15 step, so 0.15 × 200 = 30 surcharge.
    e.begin(kToday.addDays(-25), "0000005");
    EXPECT_EQ(e.op().field("Fecha_caducidad").asDate(), kToday.addDays(-10));
    e.set("Base_imponible", n(10000));
    EXPECT_DOUBLE_EQ(e.number("Impuesto_sellosCalc"), 200.0);
    EXPECT_DOUBLE_EQ(e.number("Interes_calc"), 2.0);
    EXPECT_DOUBLE_EQ(e.number("Rec_x_mora_calc"), 30.0);
    EXPECT_DOUBLE_EQ(e.number("Total_retenido"), 232.0);
    EXPECT_TRUE(e.rules->computationError().isEmpty());
}

TEST(TaxComputation, NoLateAmountsOnTheDueDateOrWithoutTax) {
    struct Case {
        const char* name;
        int daysBeforeToday;
        double base;
    };
    // 15 days back puts the due date on today. 0 days back puts it in the future. An amount of 0
    // gives no tax to charge on, even 25 days late.
    const Case cases[] = {{"update on the due date", 15, 10000},
                          {"not yet due", 0, 10000},
                          {"late but no tax", 40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OperationEntry e(kToday);
        e.begin(kToday.addDays(-c.daysBeforeToday), "0000005");
        e.set("Base_imponible", n(c.base));
        EXPECT_DOUBLE_EQ(e.number("Interes_calc"), 0.0);
        EXPECT_DOUBLE_EQ(e.number("Rec_x_mora_calc"), 0.0);
        EXPECT_DOUBLE_EQ(e.number("Total_retenido"), e.number("Impuesto_sellosCalc"));
    }
}

TEST(TaxComputation, UpdateErrorIsKeptBesideTheResults) {
    // A due date before 01/04/1991 needs a convertibility coefficient, and there is none.
    OperationEntry e(QDate(1991, 3, 30));
    // A $ quote from 1980 is loaded and the module reopened so it takes effect. Only the missing
    // convertibility coefficient can then fail.
    e.db.load("TCotizaciones_monedas", "moneda,fecha_desde,COTIZACION\n$,01/01/1980,1\n");
    e.dm->closeAll();
    e.dm->openAll();
    e.begin(QDate(1991, 3, 1), "0000005");
    e.set("Base_imponible", n(10000));
    EXPECT_EQ(e.rules->computationError(), "SIN COEFICIENTE DE CONVERTIBILIDAD");
    EXPECT_DOUBLE_EQ(e.number("Interes_calc"), 0.0);
    // The failure zeroes only the interest. The surcharge is still 0.15 × 200 for the 14 days from
    // 16/03 to 30/03.
    EXPECT_DOUBLE_EQ(e.number("Rec_x_mora_calc"), 30.0);
    // A later computation without the error clears it.
    e.set("Fecha_operacion", Value(QDate(1991, 3, 29)));
    e.set("Codigo_actividad", s("0000005"));
    e.set("Base_imponible", n(10000));
    EXPECT_TRUE(e.rules->computationError().isEmpty());
}

TEST(TaxComputation, SharesFollowTheNumberOfParties) {
    struct Case {
        const char* act;
        int parties;
        double share;
    };
    // Tax 100.00 (1 %) for 0000002 (divisible), 200.00 (2 %) for 0000005.
    const Case cases[] = {{"0000002", 2, 33.33},
                          {"0000002", 0, 100.0},
                          {"0000005", 2, 100.0},
                          {"0000005", 0, 0.0},
                          {"0000005", 3, 66.67}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.act) + " " + std::to_string(c.parties));
        OperationEntry e(kToday);
        // Three persons are loaded before begin so that party rows can refer to ids 1 to 3.
        QByteArray parties = "Retenido_id,Razon_social,Tipo_doc,Cuit_doc,Importado\n";
        for (int p = 1; p <= 3; ++p)
            parties += QByteArray::number(p) + ",PARTE,D,2000000" + QByteArray::number(p) + ",S\n";
        e.db.load("TRetenidos", parties);
        e.begin(kToday, c.act);
        e.set("Base_imponible", n(10000));
        // The operation is posted before its parties are added, so the shares need an explicit
        // recalculation afterwards.
        e.op().post();
        store::Table& partes = *e.dm->TIntervinientes_temp;
        for (int p = 1; p <= c.parties; ++p) {
            partes.append();
            partes.field("Retenido_id").setValue(i(p));
            partes.post();
        }
        e.rules->recalculate();
        EXPECT_DOUBLE_EQ(e.number("Impuesto_x_parteCalc"), c.share);
        for (partes.first(); !partes.eof(); partes.next()) {
            EXPECT_DOUBLE_EQ(partes.field("Impuesto_x_parte").asFloat(), c.share);
            EXPECT_DOUBLE_EQ(partes.field("Total_Impuesto_x_parte").asFloat(), c.share);
        }
    }
}

TEST(TaxComputation, PostStoresTheResults) {
    OperationEntry e(kToday);
    e.begin(kToday.addDays(-25), "0000002");
    e.set("Tipo_automotor", s("01"));
    e.set("Anio_fabricacion", i(2020));
    e.set("Cod_marca_modelo", s("FIA-PAL"));
    e.set("Base_imponible", n(100000));
    e.set("Porcentaje_transferencia", n(100));
    e.op().post();
    e.op().refresh();
    // Due 10 days before today, a tax of 1500 earns 1500 × 0.1 % × 10 = 15 interest and 0.15 ×
    // 1500 = 225 surcharge, so the total is 1500 + 15 + 225 = 1740.
    const std::pair<const char*, double> stored[] = {{"Alicuota", 1.0},
                                                     {"Minimo", 1500.0},
                                                     {"Complemento_minimo", 500.0},
                                                     {"Impuesto_sellos", 1500.0},
                                                     {"Impuesto_x_parte", 1500.0},
                                                     {"Intereses", 15.0},
                                                     {"Recargo_x_mora", 225.0},
                                                     {"Total_impuesto_retenido", 1740.0},
                                                     {"Impuesto_x_Avaluo", 150000.0}};
    for (const auto& [field, value] : stored)
        EXPECT_DOUBLE_EQ(e.number(field), value) << field;
    EXPECT_EQ(e.text("Marca"), "FIA");
    EXPECT_EQ(e.text("Modelo"), "PAL");
    EXPECT_EQ(e.text("Desc_actividad"), "Transferencia divisible");
}

TEST(TaxComputation, SwitchOffLeavesEverythingAlone) {
    OperationEntry e(kToday);
    e.begin(kToday, "0000001");
    e.set("Base_imponible", n(10000));
    e.dm->Validacion_activa = false;
    e.set("Base_imponible", n(1000));
    // After the switch is turned off, the computed tax reads null even though a computation ran
    // before, and posting stores no tax.
    EXPECT_TRUE(e.op().field("Impuesto_sellosCalc").isNull());
    e.op().post();
    e.op().refresh();
    EXPECT_TRUE(e.op().field("Impuesto_sellos").isNull());
}
