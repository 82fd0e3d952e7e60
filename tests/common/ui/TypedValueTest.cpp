// SPDX-License-Identifier: GPL-3.0-or-later
// What a typed value becomes, and what the clerk is told when it is not a value of its field.
#include "common/ui/TypedValue.h"
#include "common/ui/FieldLinks.h"
#include "fixtures/TestDatabase.h"
#include "store/TDModulo.h"

#include <gtest/gtest.h>

namespace {

TEST(TypedValue, RefusalsNameTheCaptionAndSayWhatIsExpected) {
    fixtures::TestModule m;
    store::Table& op = *m.create().TOperaciones;
    // One typed text for one field of TOperaciones, with the caption that the message must begin
    // with.
    struct Case {
        const char* field;
        const char* caption;
        const char* typed;
        const char* told; // empty: accepted
    };
    // A decimal comma is refused. The example in the amount message changes with the text: for
    // "1.234.567,89" the group dots are dropped and the comma becomes a point, giving 1234567.89,
    // while for "diez" the fixed 1000.50 is shown. A text of blanks only is accepted.
    const Case cases[] = {
        {"Base_imponible", "Importe Operación", "1000,50",
         "Importe Operación: \"1000,50\" no es un importe; use el punto como separador decimal "
         "(1000.50)."},
        {"Base_imponible", "Importe Operación", "1.234.567,89",
         "Importe Operación: \"1.234.567,89\" no es un importe; use el punto como separador "
         "decimal (1234567.89)."},
        {"Base_imponible", "Importe Operación", "diez",
         "Importe Operación: \"diez\" no es un importe; use el punto como separador decimal "
         "(1000.50)."},
        // What the edit format shows can be typed back.
        {"Base_imponible", "Importe Operación", "12 345 678.90", ""},
        {"Porcentaje_transferencia", "% de Transferencia", "50,5",
         "% de Transferencia: \"50,5\" no es un número; use el punto como separador decimal "
         "(50.5)."},
        {"Peso", "Peso", "1.5t", "Peso: \"1.5t\" no es un número entero; escriba sólo cifras."},
        {"Peso", "Peso", "15 000", ""},
        {"Fecha_operacion", "Fecha Operación", "31/02/2026",
         "Fecha Operación: \"31/02/2026\" no es una fecha; escríbala como dd/mm/aaaa "
         "(31/12/2026)."},
        {"Fecha_operacion", "Fecha Operación", "28/02/2026", ""},
        {"Col01", "Let. Patente", "ABC", ""},
        {"Base_imponible", "Importe Operación", "   ", ""},
    };
    // SCOPED_TRACE puts the typed text in any failure, so a broken case can be told apart in the
    // loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The field is found by its table name, not by its caption, and the caption is passed in
        // separately for the message.
        const store::Field& f = op.field(QLatin1String(c.field));
        EXPECT_EQ(
            common::typedValueProblem(f, QString::fromUtf8(c.caption), QString::fromUtf8(c.typed)),
            QString::fromUtf8(c.told));
    }
    // valueText drops the blanks around the value and the group blanks inside it: " 12 345.60 "
    // becomes "12345.60".
    EXPECT_EQ(common::valueText(op.field(QStringLiteral("Base_imponible")), " 12 345.60 "),
              QStringLiteral("12345.60"));
    // captionOf strips the '&' accelerator marker, the trailing colon and the trailing blank from
    // a label text.
    EXPECT_EQ(common::captionOf(QStringLiteral("&Importe Operación: ")),
              QStringLiteral("Importe Operación"));
}

} // namespace

namespace {

// A grouped number shown in its edit format ("15 000") can be typed on; a postal code or a
// year still takes digits only.
TEST(TypedValue, DigitsOfAGroupedNumberMayCarryItsBlanks) {
    struct Case {
        const char* text;
        bool grouped;
        QValidator::State state;
    };
    // When grouped, blanks may stand anywhere among the digits ("15 0001" passes), but they never
    // count as digits. "1 234 567 890" has ten digits and passes, while "12 345 678 901" has
    // eleven and is Invalid. A dot is Invalid even when grouped.
    const Case cases[] = {{"15 0001", true, QValidator::Acceptable},
                          {"15 0001", false, QValidator::Invalid},
                          {"2000", false, QValidator::Acceptable},
                          {"1 234 567 890", true, QValidator::Acceptable},
                          {"12 345 678 901", true, QValidator::Invalid},
                          {"15.000", true, QValidator::Invalid}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // With 10 as the first argument, ten digits are Acceptable and eleven are Invalid. The
        // third argument turns grouping blanks on or off.
        const common::DigitsValidator digits(10, nullptr, c.grouped);
        QString text = QString::fromLatin1(c.text);
        // validate() takes the cursor position by reference; 0 is enough because only the returned
        // state is checked.
        int pos = 0;
        EXPECT_EQ(digits.validate(text, pos), c.state);
    }
}

} // namespace
