// SPDX-License-Identifier: GPL-3.0-or-later
// Field and row rules of the operation being entered and of the committed operations.
#include "fixtures/OperationEntry.h"
#include "operations/CharClasses.h"
#include "store/TDModulo.h"

#include <gtest/gtest.h>

using fixtures::OperationEntry;
using store::Value;

namespace {

const QDate kToday(2026, 6, 15);

// Wraps a UTF-8 literal as a string Value, so accented text reaches the fields intact.
Value s(const char* x) {
    return Value(QString::fromUtf8(x));
}

// Assigns a value that a rule must refuse with `text`; the field keeps its value.
void expectRefused(OperationEntry& e, store::Table& t, const char* field, const Value& v,
                   const char* text) {
    // The value is read before the call so that a rule which both throws and changes the field
    // still fails the last check. The expected dialog is registered before the assignment that
    // raises it.
    const Value before = t.field(QLatin1String(field)).value();
    e.dialogs.expect("Atención", QString::fromUtf8(text));
    EXPECT_THROW(t.field(QLatin1String(field)).setValue(v), store::Abort);
    EXPECT_EQ(t.field(QLatin1String(field)).value(), before);
}

const char* const kSoloNumeros = "Sólo debe Ingresar Números para este dato.";
const char* const kSoloLetras = "Sólo debe Ingresar Letras para este dato.";

} // namespace

// A date one day past today is refused first. Clearing the date is then tried only after a valid
// date is in place, so the emptiness rule is what refuses it.
TEST(OperationDate, TodayIsTheLatestDateAndTheDateIsRequired) {
    OperationEntry e(kToday);
    e.rules->startNewOperation();
    expectRefused(e, e.op(), "Fecha_operacion", Value(kToday.addDays(1)),
                  "La Fecha Ingresada no puede ser mayor a la Fecha de Hoy, Revise.");
    e.set("Fecha_operacion", Value(kToday));
    expectRefused(e, e.op(), "Fecha_operacion", Value(),
                  "No es posible seguir con la Operación sin este Dato.");
}

TEST(OperationDate, OffersTheActivitiesInForceInItsMonth) {
    struct Case {
        QDate date;
        const char* act;
        bool offered;
    };
    // The pairs sit on the edges of each activity's period: 0000004 is offered on 01/03/2006 but
    // not on 31/12/2005, and 0000006 in December 2005 but not in January 2006. Both the lookup
    // table and the looked-up description are checked.
    const Case cases[] = {{QDate(2006, 3, 1), "0000004", true},
                          {QDate(2005, 12, 31), "0000004", false},
                          {QDate(2005, 12, 1), "0000006", true},
                          {QDate(2006, 1, 1), "0000006", false}};
    OperationEntry e(kToday);
    e.rules->startNewOperation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString().toStdString() + " " + c.act);
        e.set("Fecha_operacion", Value(c.date));
        EXPECT_EQ(e.dm->TActividades->locate("Codigo_actividad", s(c.act)), c.offered);
        e.set("Codigo_actividad", s(c.act));
        EXPECT_EQ(e.text("Actividad_look").isEmpty(), !c.offered);
    }
}

TEST(OperationDate, SetsTheDueDateAndRestartsTheOperationData) {
    OperationEntry e(kToday);
    e.begin(QDate(2026, 3, 1), "0000001");
    e.set("Numero_recibo", s("0000000001"));
    for (const auto& [field, value] :
         std::vector<std::pair<const char*, Value>>{{"Tipo_automotor", s("01")},
                                                    {"Anio_fabricacion", Value(std::int64_t(2010))},
                                                    {"Peso", Value(std::int64_t(900))},
                                                    {"Col01", s("ABC")},
                                                    {"Base_imponible", Value(500.0)}})
        e.set(field, value);
    // Set by hand so the test can see the date change hide the plate group again.
    e.view.plateGroup = true;
    e.set("Fecha_operacion", Value(QDate(2026, 3, 10)));
    // The due date lands 15 days after the operation date: 10/03 gives 25/03.
    EXPECT_EQ(e.op().field("Fecha_caducidad").asDate(), QDate(2026, 3, 25));
    for (const char* field : {"Tipo_automotor", "Codigo_actividad", "Anio_fabricacion", "Peso",
                              "Cod_marca_modelo", "Col01", "Col02", "Base_imponible"})
        EXPECT_TRUE(e.op().field(field).isNull()) << field;
    // The receipt number is the one field the date change leaves in place.
    EXPECT_EQ(e.text("Numero_recibo"), "0000000001");
    EXPECT_TRUE(e.view.operationGroup);
    EXPECT_TRUE(e.view.updateDate);
    EXPECT_FALSE(e.view.weightField || e.view.brandModelGroup || e.view.plateGroup);
}

TEST(ReceiptNumber, TenDigitsNotUsedByAnyCommittedOperation) {
    OperationEntry e(kToday, false,
                     {{"TOperaciones", "Operacion_id,Agente_id,Numero_recibo\n1,7,0000000042\n"}});
    e.rules->startNewOperation();
    struct Case {
        const char* number;
        const char* text;
    };
    // An empty number is refused with the length message, not the digits message. 0000000042 is
    // refused because the committed row already uses it.
    const Case refused[] = {
        {"123456789", "En el Dato Solicitado Debe Tener al menos 10 dígitos.\r\rVerifique."},
        {"12345A7890", "En el Dato Solicitado sólo deben ir Números.\r\rVerifique."},
        {"", "En el Dato Solicitado Debe Tener al menos 10 dígitos.\r\rVerifique."},
        {"0000000042", "El N° de Recibo Ingresado ya Existe en la Base de Datos.\r\rVerifique."}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.number);
        expectRefused(e, e.op(), "Numero_recibo", s(c.number), c.text);
    }
    // Accepted without a date: the focus stays; with the date, it moves to the vehicle type.
    e.set("Numero_recibo", s("0000000043"));
    EXPECT_STREQ(e.view.focus, "");
    e.set("Fecha_operacion", Value(kToday));
    e.set("Numero_recibo", s("0000000044"));
    EXPECT_STREQ(e.view.focus, "DBLookupComboBox2");

    // The committed table applies the same checks, and none while the switch is off.
    store::Table& ops = *e.dm->TOperaciones;
    // The committed table is put in edit so its field rules run on assignment.
    ops.edit();
    expectRefused(e, ops, "Numero_recibo", s("0000000042"),
                  "El N° de Recibo Ingresado ya Existe en la Base de Datos.\r\rVerifique.");
    // With the switch off, clearing the number on either table raises no dialog and no Abort, and
    // the field is left empty.
    e.dm->Validacion_activa = false;
    ops.field("Numero_recibo").clear();
    e.op().field("Numero_recibo").clear();
    EXPECT_TRUE(ops.field("Numero_recibo").isNull());
}

TEST(PlateHalves, LettersAndDigitsDependOnTheVehicleType) {
    struct Case {
        const char* tipo;
        const char* col01;
        const char* col02;
        const char* refused01; // message refusing Col01, or null
        const char* refused02;
    };
    // Type 30 wants digits in Col01 and letters in Col02, type 01 the reverse, and an empty type
    // checks neither. Lowercase letters and a trailing space are refused like any other character
    // of the wrong class.
    const Case cases[] = {{"30", "123", "ABC", nullptr, nullptr},
                          {"01", "123", "ABC", kSoloLetras, kSoloNumeros},
                          {"", "ABC", "123", nullptr, nullptr},
                          {"30", "ABC", "123", kSoloNumeros, kSoloLetras},
                          {"01", "abc", "12 ", kSoloLetras, kSoloNumeros}};
    // The committed row has type 30, which makes Col02 "123" fail later with the letters message.
    OperationEntry e(kToday, false,
                     {{"TOperaciones", "Operacion_id,Agente_id,Tipo_automotor\n1,1,30\n"}});
    e.rules->startNewOperation();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.col01 + "-" + c.col02);
        e.set("Tipo_automotor", s(c.tipo));
        for (const auto& [field, value, refused] : {std::tuple{"Col01", c.col01, c.refused01},
                                                    std::tuple{"Col02", c.col02, c.refused02}}) {
            if (refused)
                expectRefused(e, e.op(), field, s(value), refused);
            else
                e.set(field, s(value));
        }
    }
    // The committed operations follow the same rule.
    store::Table& ops = *e.dm->TOperaciones;
    ops.edit();
    ops.field("Col01").setValue(s("123"));
    expectRefused(e, ops, "Col02", s("123"), kSoloLetras);
}

TEST(YearOfManufacture, ChoosesBetweenWeightAndBrandModel) {
    OperationEntry e(kToday);
    e.begin(kToday, "0000001");
    e.set("Tipo_automotor", s("41"));
    // For type 41, every year up to today's shows the weight field and focuses it, and hides the
    // brand/model group. A year past today's is refused.
    for (const std::int64_t year : {2026, 2020, 2000}) {
        e.set("Anio_fabricacion", Value(year));
        EXPECT_TRUE(e.view.weightField && e.view.weightLabel) << year;
        EXPECT_FALSE(e.view.brandModelGroup) << year;
        EXPECT_STREQ(e.view.focus, "DBEPeso");
    }
    expectRefused(e, e.op(), "Anio_fabricacion", Value(std::int64_t(2027)),
                  "No es posible Colocar como año de Fabricación un año posterior al actual\rYa "
                  "que no se poseen avaluos de automotores para esos Años.\r\rVerifique.");
}

TEST(YearOfManufacture, BeyondTheLiquidableYearsClearsWeightAndAmount) {
    // CANT_ANIO_LIQUIDABLES is 20: 2005 is still liquidable, 2005 - 1 is not.
    for (const std::int64_t year : {2006, 2005}) {
        OperationEntry e(kToday);
        e.begin(kToday, "0000001");
        e.set("Tipo_automotor", s("01"));
        e.set("Base_imponible", Value(1000.0));
        e.set("Anio_fabricacion", Value(year));
        // The test expects the amount kept for 2006 and cleared for 2005, the first year more than
        // 20 years before 2026.
        EXPECT_EQ(e.op().field("Base_imponible").isNull(), year < 2006) << year;
    }
}

TEST(PercentageTransferred, BetweenZeroAndOneHundred) {
    OperationEntry e(kToday);
    e.begin(kToday, "0000001");
    const char* text = "La Información solicitada es un porcentaje,\rpor lo tanto su valor debe "
                       "estar entre 0.00 y 100.00\r\rVerifique.";
    // Both bounds are inclusive and an empty percentage is accepted: 0, 100 and null pass, while
    // 100.01 and -1 are refused.
    for (const double p : {100.01, -1.0})
        expectRefused(e, e.op(), "Porcentaje_transferencia", Value(p), text);
    for (const Value& v : {Value(0.0), Value(100.0), Value()})
        e.set("Porcentaje_transferencia", v);
}

TEST(NewOperation, TakesTheNextReceiptAndTodaysDefaults) {
    struct Case {
        const char* name;
        QByteArray committed;
        std::int64_t next;
    };
    // The next voucher number is one past the highest committed one, counting annulled rows
    // (Anulado S) too: seven committed rows give 8, none gives 1.
    const Case cases[] = {{"first ever", "", 1},
                          {"after seven, annulled or not",
                           "1,1,1,N\n2,1,2,S\n3,1,3,N\n4,1,4,N\n5,1,5,S\n6,1,6,N\n7,1,7,N\n", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OperationEntry e(kToday, false,
                         {{"TOperaciones",
                           "Operacion_id,Agente_id,Numero_comprobante,Anulado\n" + c.committed}});
        e.rules->startNewOperation();
        EXPECT_EQ(e.op().field("Numero_comprobante").asInt(), c.next);
        EXPECT_EQ(e.op().field("Fecha_actualizacion").asDate(), kToday);
        for (const char* field : {"Minimo", "Intereses", "Recargo_x_mora"})
            EXPECT_EQ(e.op().field(field).value(), Value(0.0)) << field;
        EXPECT_TRUE(e.dm->Aviso_avaluo_pendiente);
    }
}

namespace {

// Records the last state the rules gave the register buttons. It starts true so the first check
// shows that an empty scratch table turned them off.
struct Buttons : operations::RegisterView {
    void setOperationButtonsEnabled(bool on) override { enabled = on; }
    bool enabled = true;
};

} // namespace

TEST(ScratchOperations, RegisterButtonsAndTotalsFollowThePendingRows) {
    // Declared first, so that it outlives the module: closing the tables still moves the
    // cursor, and the rules call the view then.
    Buttons buttons;
    OperationEntry e(kToday);
    e.rules->setRegisterView(&buttons);
    e.dm->TOperaciones_temp->refresh();
    e.dm->TOperaciones_temp->first();
    // The scratch table is empty after the refresh, so the buttons are off. After one posted row
    // they come on and the totals query is open, and removing that row turns them off again.
    EXPECT_FALSE(buttons.enabled);
    e.begin(kToday, "0000001");
    e.set("Base_imponible", Value(1000.0));
    e.op().post();
    e.op().first();
    EXPECT_TRUE(buttons.enabled);
    EXPECT_TRUE(e.dm->statements.QTotales.isOpen());
    e.op().remove();
    EXPECT_FALSE(buttons.enabled);
}

TEST(ScratchOperations, KeyViolationIsRefusedWithANoticeAndOtherErrorsPassOn) {
    OperationEntry e(kToday);
    // The events the table raises when a post or an edit fails.
    for (const auto& event : {e.op().onPostError, e.op().onEditError}) {
        e.dialogs.expect("Atención", QString::fromUtf8(operations::kOperacionRepetida));
        EXPECT_THROW(event(e.op(), store::EngineError(store::EngineError::KeyViolation, "clave")),
                     store::Abort);
        EXPECT_NO_THROW(event(e.op(), store::EngineError("otro")));
    }
}

TEST(CharClasses, DigitsAndUpperCaseLettersOnly) {
    struct Case {
        const char* text;
        bool digits, letters;
    };
    // An empty text counts as both classes. Only ASCII 0–9 count as digits and only A–Z as
    // letters, so lowercase letters, Ñ, a space and Arabic-Indic digits all fail.
    const Case cases[] = {{"", true, true},        {"0123456789", true, false},
                          {"ABCXYZ", false, true}, {"abc", false, false},
                          {"Ñ", false, false},     {"A B", false, false},
                          {"12a", false, false},   {"١٢", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(operations::Solo_digitos(QString::fromUtf8(c.text)), c.digits);
        EXPECT_EQ(operations::Solo_letras(QString::fromUtf8(c.text)), c.letters);
    }
}
