// SPDX-License-Identifier: GPL-3.0-or-later
// The amount in figures and in words, as the receipt and the sworn declaration print it, and
// the same texts through tramvel-admin.
#include "reports/amounts/AmountTexts.h"

#include "fixtures/AdminRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using reports::Centenas_en_Letras;
using reports::Importe_a_Texto;
using reports::Monto_en_Letras;
using reports::Numero_en_Letras;

namespace {

// figures is passed to the admin command and amount to the direct call, so both paths are checked
// against the same expected text.
struct AmountCase {
    const char* figures; // the amount as typed on the command line
    double amount;
    const char* expected;
};

// Every worked example, blanks included.
const AmountCase kMontos[] = {
    {"0", 0, "Cero con 0/100."},
    {"1", 1, "Uno con 0/100."},
    {"16", 16, "Dieciseis con 0/100."},
    {"31", 31, "Treinta y uno con 0/100."},
    {"100", 100, "Cien  con 0/100."},
    {"101", 101, "Ciento uno con 0/100."},
    {"1000", 1000, "Mil  con 0/100."},
    {"1001", 1001, "Mil uno con 0/100."},
    {"2500", 2500, "Dos mil quinientos  con 0/100."},
    {"1000000", 1000000, "Un millon  con 0/100."},
    {"12.05", 12.05, "Doce con 5/100."},
    {"12.5", 12.5, "Doce con 50/100."},
    {"1234567.89", 1234567.89,
     "Un millon doscientos  treinta y cuatro mil quinientos  sesenta y siete con 89/100."},
    {"-3.25", -3.25, "Menos tres con -25/100."},
    // The whole part is truncated and the cents rounded on their own.
    {"0.995", 0.995, "Cero con 100/100."},
    {"12.995", 12.995, "Doce con 100/100."},
    {"7.999", 7.999, "Siete con 100/100."},
    {"-0.5", -0.5, "Cero con -50/100."},
    // Ties go to the even cent; anything past a half goes up.
    {"0.125", 0.125, "Cero con 12/100."},
    {"0.135", 0.135, "Cero con 14/100."},
    {"0.1251", 0.1251, "Cero con 13/100."},
    {"21000", 21000, "Veintiuno mil  con 0/100."},
    {"125.4", 125.4, "Ciento  veinticinco con 40/100."},
    {"120", 120, "Ciento  veinte  con 0/100."},
    {"999999999.99", 999999999.99,
     "Novecientos  noventa y nueve millones novecientos  noventa y nueve mil novecientos  "
     "noventa y nueve con 99/100."},
    // Beyond the word table: thousands of millions are worded like thousands.
    {"1000000000", 1000000000, "Mil  millones  con 0/100."},
    {"2147483647", 2147483647,
     "Dos mil ciento  cuarenta y siete millones cuatrocientos  ochenta y tres mil seiscientos  "
     "cuarenta y siete con 0/100."},
    {"5000000000.5", 5000000000.5, "Cinco mil  millones  con 50/100."},
    {"1001000000", 1001000000, "Mil uno millones  con 0/100."},
    // Past twelve digits the whole part stays in figures.
    {"1000000000000.25", 1000000000000.25, "1000000000000 con 25/100."},
    {"-2000000000000", -2000000000000.0, "Menos 2000000000000 con 0/100."},
};

// Cases for Importe_a_Texto: two decimals, a period as the separator, no thousands grouping, and a
// leading minus kept.
const AmountCase kImportes[] = {
    {"1234.5", 1234.5, "1234.50"},
    {"0.05", 0.05, "0.05"},
    {"12.346", 12.346, "12.35"},
    {"12.344", 12.344, "12.34"},
    {"-7", -7, "-7.00"},
    {"0", 0, "0.00"},
    // A third decimal of 5 or more adds a cent, carrying into the whole part.
    {"12.345", 12.345, "12.35"},
    {"0.995", 0.995, "1.00"},
    {"99.9951", 99.9951, "100.00"},
    {"-1234.5678", -1234.5678, "-1234.57"},
    // A fraction below 0.1 has no thousandths adjustment: its cents round half to even.
    {"0.056", 0.056, "0.06"},
    {"0.045", 0.045, "0.04"},
    {"0.055", 0.055, "0.06"},
    {"0.0451", 0.0451, "0.05"},
    {"0.099", 0.099, "0.10"},
    {"1000000000000.5", 1000000000000.5, "1000000000000.50"},
};

} // namespace

// The expected texts include their double blanks, for example "Cien  con 0/100." On failure the
// case's figures are printed to identify it.
TEST(AmountTexts, MontoEnLetrasWordsTheWholePartAndCountsTheCents) {
    for (const AmountCase& c : kMontos)
        EXPECT_EQ(Monto_en_Letras(c.amount), QString::fromUtf8(c.expected)) << c.figures;
}

TEST(AmountTexts, ImporteATextoWritesTwoDecimalsWithoutGrouping) {
    for (const AmountCase& c : kImportes)
        EXPECT_EQ(Importe_a_Texto(c.amount), QString::fromUtf8(c.expected)) << c.figures;
}

// Centenas_en_Letras is expected to give upper-case words for 1 to 999, keeping the leading and
// trailing blanks its steps leave: 20 gives " VEINTE " and 21 gives " VEINTIUNO". Values outside
// that range give an empty string.
TEST(AmountTexts, CentenasLeavesItsBlanksWhereTheStepsPutThem) {
    const struct {
        int n;
        const char* expected;
    } cases[] = {
        {1, "UNO"},
        {15, "QUINCE"},
        {16, " DIECISEIS"},
        {20, " VEINTE "},
        {21, " VEINTIUNO"},
        {29, " VEINTINUEVE"},
        {30, " TREINTA"},
        {35, " TREINTA Y CINCO"},
        {99, " NOVENTA Y NUEVE"},
        {100, " CIEN "},
        {101, "CIENTO UNO"},
        {120, "CIENTO  VEINTE "},
        {125, "CIENTO  VEINTICINCO"},
        {200, "DOSCIENTOS "},
        {215, "DOSCIENTOS QUINCE"},
        {999, "NOVECIENTOS  NOVENTA Y NUEVE"},
        // outside the table's range there are no words
        {0, ""},
        {1000, ""},
        {-5, ""},
    };
    // The expected strings are plain ASCII, so fromLatin1 builds them without change.
    for (const auto& c : cases)
        EXPECT_EQ(Centenas_en_Letras(c.n), QString::fromLatin1(c.expected)) << c.n;
}

// Zero gives the mixed-case "Cero", while other values come back in upper case with their blanks
// kept. The minimum, -2147483648, has no positive int32 counterpart, yet its words are expected to
// end in "OCHO".
TEST(AmountTexts, NumeroEnLetrasCoversEveryThirtyTwoBitValue) {
    EXPECT_EQ(Numero_en_Letras(0), "Cero");
    EXPECT_EQ(Numero_en_Letras(1), "UNO");
    EXPECT_EQ(Numero_en_Letras(-3), "MENOS TRES");
    EXPECT_EQ(Numero_en_Letras(21000), " VEINTIUNO MIL ");
    EXPECT_EQ(Numero_en_Letras(1000001), " UN MILLON UNO");
    EXPECT_EQ(Numero_en_Letras(2001000), "DOS MILLONES  MIL ");
    EXPECT_EQ(Numero_en_Letras(std::numeric_limits<std::int32_t>::max()),
              "DOS MIL CIENTO  CUARENTA Y SIETE MILLONES CUATROCIENTOS  OCHENTA Y TRES MIL "
              "SEISCIENTOS  CUARENTA Y SIETE");
    EXPECT_EQ(Numero_en_Letras(std::numeric_limits<std::int32_t>::min()),
              "MENOS DOS MIL CIENTO  CUARENTA Y SIETE MILLONES CUATROCIENTOS  OCHENTA Y TRES MIL "
              "SEISCIENTOS  CUARENTA Y OCHO");
}

// Each amount goes to the admin command as "monto" or "importe" followed by the figures. Standard
// output must equal the expected text plus a newline, with status 0; standard error is printed
// when a case fails.
TEST(AmountTexts, AdminCommandsPrintTheSameTexts) {
    for (const AmountCase& c : kMontos) {
        const fixtures::AdminRun run = fixtures::runAdmin({"monto", c.figures});
        EXPECT_EQ(QString::fromUtf8(run.out), QString::fromUtf8(c.expected) + "\n")
            << c.figures << " " << run.err.toStdString();
        EXPECT_EQ(run.status, 0);
    }
    for (const AmountCase& c : kImportes) {
        const fixtures::AdminRun run = fixtures::runAdmin({"importe", c.figures});
        EXPECT_EQ(QString::fromUtf8(run.out), QString::fromUtf8(c.expected) + "\n")
            << c.figures << " " << run.err.toStdString();
        EXPECT_EQ(run.status, 0);
    }
}

// A comma as the decimal sign, a word, a missing amount and an extra argument must each give
// status 1 and an error line that starts with the program's prefix.
TEST(AmountTexts, AdminRefusesAmountsThatAreNotNumbers) {
    for (const QStringList& args : {QStringList{"monto", "12,50"}, QStringList{"importe", "abc"},
                                    QStringList{"monto"}, QStringList{"importe", "1", "2"}}) {
        const fixtures::AdminRun run = fixtures::runAdmin(args);
        EXPECT_EQ(run.status, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.startsWith("tramvel-admin: ")) << run.err.toStdString();
    }
}
