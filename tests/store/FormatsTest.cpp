// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Formats.h"
#include "store/Value.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

// Failures show texts as text rather than as bytes.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace store::formats;

namespace {

// One row of the display-format table: the pattern, the value handed to formatFloat as a long
// double, and the exact text expected back. A double widened to long double keeps its exact value,
// so the rows written as static_cast<double> still test that double's own binary expansion.
struct FormatCase {
    const char* format;
    long double value;
    const char* expected;
};

// Besides their own comments, the rows fix several rules. Thousands are grouped with a space and
// the decimal point is '.'. A minus goes before any literal prefix (-1234.5 gives "-$ 1 234.50").
// '%' is plain text, so 150 gives "150.00%", not a scaled value. An integer part of only '#' with
// no decimals gives "" for zero, and ".50" for 0.5 under "#.00". A number wider than its
// zero-padded pattern shows all its digits. Digits spread over placeholders split by a literal
// ("00-00" with 1234 gives "12-34").
TEST(FormatFloat, DisplayFormats) {
    // The section rows mean this. An empty negative section ("0.00;;'cero'") falls back to the
    // first section with a minus sign. The zero section is chosen by the rounded value, so 0.001
    // under "0.00" still shows 'cero'. Quoted text keeps a ';' inside it from splitting sections.
    // An empty format gives the plain number with no grouping ("-1200").
    const FormatCase cases[] = {
        // formats of the tables and reports
        {"$ #,##0.00", 1234.5L, "$ 1 234.50"},
        {"$ #,##0.00", -1234.5L, "-$ 1 234.50"},
        {"$ #,##0.00", 0, "$ 0.00"},
        {"$ ##,###,###,##0.00", 1234567.891L, "$ 1 234 567.89"},
        {"$ ##,###,###,##0.00", 12345678901234.5L, "$ 12 345 678 901 234.50"},
        {"0000000000", 42, "0000000042"},
        {"0000000000", 0, "0000000000"},
        {"0000000000", 12345678901.0L, "12345678901"},
        {"##0.00%", 1.5L, "1.50%"},
        {"0.00%", 150, "150.00%"},
        {"##0.00", 0, "0.00"},
        {"#,##0.00", 0.5L, "0.50"},
        {"##,###,###,###", 1500, "1 500"},
        {"##,###,###,###", 1234567890, "1 234 567 890"},
        {"##,###,###,###", 0, ""},
        {"#,##0", 999, "999"},
        {"#,##0", 1000, "1 000"},
        // rounding: half away from zero on the exact decimal expansion
        {"0.00", 0.125L, "0.13"},
        {"0.00", -0.125L, "-0.13"},
        {"0", 2.5L, "3"},
        {"0", -2.5L, "-3"},
        // a double a hair below or above a tie rounds the way its exact value says
        {"0.00", static_cast<double>(2.675), "2.67"},    // 2.67499999999999982...
        {"0.00", static_cast<double>(1.005), "1.00"},    // 1.00499999999999989...
        {"0.00", static_cast<double>(0.285), "0.28"},    // 0.28499999999999997...
        {"0.00", static_cast<double>(8.345), "8.35"},    // 8.34500000000000063...
        {"0.000", static_cast<double>(0.0025), "0.003"}, // 0.00250000000000000005...
        {"#,##0.00", static_cast<double>(999.995), "1 000.00"},
        {"#,##0.00", 999.999L, "1 000.00"},
        {"0.00", 9.999L, "10.00"},
        // a value that rounds to zero shows as zero, without sign
        {"0.00", -0.001L, "0.00"},
        {"$ #,##0.00", -0.004L, "$ 0.00"},
        // optional decimals, and the point only when a decimal shows
        {"0.##", 1, "1"},
        {"0.##", 1.5L, "1.5"},
        {"0.##", 1.257L, "1.26"},
        {"0.0#", 2, "2.0"},
        {"#.00", 0.5L, ".50"},
        // sections
        {"0.00;(0.00)", -5, "(5.00)"},
        {"0.00;(0.00)", 5, "5.00"},
        {"0.00;(0.00);'cero'", 0, "cero"},
        {"0.00;(0.00);'cero'", 0.001L, "cero"},
        {"0.00;;'cero'", -2, "-2.00"},
        // literal text
        {"0 'kg'", 5, "5 kg"},
        {"\"N° \"000", 7, "N° 007"},
        {"'a;b' 0", 5, "a;b 5"},
        {"00-00", 1234, "12-34"},
        {".00", 12.5L, "12.50"},
        // no format: the plain text
        {"", 1.5L, "1.5"},
        {"", -1200, "-1200"},
    };
    // The format and the value, narrowed to double only for the message, are printed just when a
    // row fails, so the failing row can be found among the fifty.
    for (const auto& c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
            << c.format << " with " << static_cast<double>(c.value);
}

// Infinities and NaN do not go through the pattern. With "0.00" the result is a fixed word with no
// digits or decimals, and it carries a leading minus only for negative infinity.
TEST(FormatFloat, NotANumber) {
    EXPECT_EQ(formatFloat("0.00", std::numeric_limits<long double>::infinity()), "INF");
    EXPECT_EQ(formatFloat("0.00", -std::numeric_limits<long double>::infinity()), "-INF");
    EXPECT_EQ(formatFloat("0.00", std::numeric_limits<long double>::quiet_NaN()), "NAN");
}

// settings() hands back one Settings by reference. Every field is pinned here because the other
// expectations in this file depend on them: "1 234.50" needs a space and '.', and toDate's
// day-first "dd/mm/yyyy" texts need '/'.
TEST(Settings, FixedValues) {
    const Settings& s = settings();
    EXPECT_EQ(s.decimalSeparator, QChar(u'.'));
    EXPECT_EQ(s.thousandsSeparator, QChar(u' '));
    EXPECT_EQ(s.currencySymbol, "$");
    EXPECT_EQ(s.currencyDecimals, 2);
    EXPECT_EQ(s.dateSeparator, QChar(u'/'));
    EXPECT_EQ(s.shortDateFormat, "dd/mm/yyyy");
}

// toFloat accepts spaces around the number, an explicit '+' or '-', a point with digits on only
// one side (".5", "5."), an exponent in either letter case with or without a sign, and leading
// zeros ("007" gives 7).
TEST(ToFloat, AcceptsPlainNumbers) {
    const std::pair<const char*, long double> cases[] = {
        {" 1.5 ", 1.5L}, {"-3", -3},      {"+2", 2},       {"0", 0},         {".5", 0.5L},
        {"5.", 5},       {"1.5E3", 1500}, {"1e-2", 0.01L}, {"-2.5e+1", -25}, {"007", 7},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(toFloat(text), expected) << text;
}

// Each text must throw ConversionError rather than give back a partial value. The list covers a
// comma or space inside the number, blank text, a lone sign or point, an exponent missing digits
// on either side, hexadecimal, the words inf and nan, a trailing or doubled sign, and a tab after
// the digits, although spaces around the number are accepted.
TEST(ToFloat, RefusesOtherTexts) {
    for (const char* text : {"1,5", "1 234", "", "   ", "abc", "1.2.3", "-", "+", ".", "1e", "e5",
                             "1.5E", "0x10", "inf", "nan", "1.5-", "--1", "1\t"})
        EXPECT_THROW(toFloat(text), ConversionError) << text;
}

// The message quotes the text exactly as given. message() as a QString and what() as a C string
// must carry the same words, so a caller can use either.
TEST(ToFloat, MessageNamesTheText) {
    try {
        toFloat("1,5");
        // FAIL() ends the test at once, so reaching it means toFloat returned instead of throwing.
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("'1,5' no es un valor de punto flotante válido"));
        EXPECT_STREQ(e.what(), "'1,5' no es un valor de punto flotante válido");
    }
}

// toInt reads into a 64-bit integer and must accept both ends of its range exactly. The minimum is
// the case whose magnitude is one more than the maximum, so it cannot be held as a positive number
// and then negated.
TEST(ToInt, AcceptsWholeNumbers) {
    const std::pair<const char*, std::int64_t> cases[] = {
        {"42", 42},
        {" -7 ", -7},
        {"+3", 3},
        {"0", 0},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(toInt(text), expected) << text;
}

// One past either end of the int64 range must throw instead of wrapping around. Decimals,
// exponents, grouping characters, a doubled sign and hexadecimal are refused as well. The message
// names the kind of value, "entero", where toFloat's says "punto flotante".
TEST(ToInt, RefusesOtherTexts) {
    for (const char* text : {"12a", "1.0", "1,000", "1 000", "", " ", "-", "1e3", "--1",
                             "9223372036854775808", "-9223372036854775809", "0x1F"})
        EXPECT_THROW(toInt(text), ConversionError) << text;
    try {
        toInt("12a");
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("'12a' no es un valor entero válido"));
    }
}

// Dates are read day first with a four-digit year, and day and month may take one or two digits. A
// space before a digit inside a field is accepted: " 1/ 4/1991" is exactly what the
// "!99/99/0000;1;_" mask stores for "1/4/1991" (see StoredDateReadsBack).
TEST(ToDate, AcceptsDayFirstDates) {
    const std::pair<const char*, QDate> cases[] = {
        {"1/4/1991", QDate(1991, 4, 1)},     {"01/04/1991", QDate(1991, 4, 1)},
        {" 05/01/2024 ", QDate(2024, 1, 5)}, {" 1/ 4/1991", QDate(1991, 4, 1)},
        {"29/02/2024", QDate(2024, 2, 29)},  {"31/12/1999", QDate(1999, 12, 31)},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(toDate(text), expected) << text;
}

// The refused texts are impossible days (31 February, and 29 February in non-leap 2023),
// year-first order, two- or five-digit years, a three-digit day, a zero day, a month of 13, a
// fourth field, other separators, blank fields and a letter. "1 /4/1991" is refused because a
// space after a digit is not accepted, while a space before one is.
TEST(ToDate, RefusesOtherTexts) {
    for (const char* text : {"31/02/2024", "29/02/2023", "2024-01-05", "", "  /  /    ", "1/4/91",
                             "32/01/2024", "01/13/2024", "0/01/2024", "1/4/1991/1", "01-04-1991",
                             "a1/04/1991", "001/04/1991", "1 /4/1991", "1/4/19911"})
        EXPECT_THROW(toDate(text), ConversionError) << text;
    try {
        toDate("31/02/2024");
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("'31/02/2024' no es una fecha válida"));
    }
}

// dateToText pads day and month to two digits in day/month/year order, and an invalid QDate gives
// empty text. The last check shows its output reads back through toDate to the same date.
TEST(DateToText, DayMonthYearWithZeros) {
    EXPECT_EQ(dateToText(QDate(1991, 4, 1)), "01/04/1991");
    EXPECT_EQ(dateToText(QDate(2024, 12, 31)), "31/12/2024");
    EXPECT_EQ(dateToText(QDate()), "");
    const QDate d(2005, 7, 9);
    EXPECT_EQ(toDate(dateToText(d)), d);
}

// floatToText writes fixed notation with no exponent and no trailing zeros. 1e20 spells out all 21
// digits, 1e-7 puts six zeros after the point, and negative zero loses its sign.
TEST(FloatToText, ShortestFixedText) {
    const std::pair<double, const char*> cases[] = {
        {1.5, "1.5"},
        {1200, "1200"},
        {0.1, "0.1"},
        {-3.25, "-3.25"},
        {0, "0"},
        {-0.0, "0"},
        {1e20, "100000000000000000000"},
        {1e-7, "0.0000001"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(floatToText(value), expected) << value;
}

// Each value must survive text and back exactly, so the text has to carry enough digits to pick
// out the double. 1.0/3 and 0.1 are not exact in binary. 5e-324 is the smallest subnormal, written
// with over 320 zeros after the point. The largest finite double is written with over 300 digits.
// 4503599627370497 is 2^52+1 and needs all 16 digits.
TEST(FloatToText, ReadsBackAsTheSameDouble) {
    for (const double v : {0.1, 1.0 / 3, 2.675, -0.3, 123456.789, 1e-300, 5e-324,
                           std::numeric_limits<double>::max(), 4503599627370497.0}) {
        const QString text = floatToText(v);
        EXPECT_FALSE(text.contains(u'e') || text.contains(u'E')) << text.toStdString();
        // toFloat returns a long double. Narrowing it back to double makes this an exact
        // comparison with the double the text came from.
        EXPECT_EQ(static_cast<double>(toFloat(text)), v) << text.toStdString();
    }
}

// What EditMask::parse is expected to split a mask into. The pattern is the text before the first
// unescaped ';'. The flags are whether literals are kept in the stored text and which character
// stands for an empty position. The length counts input and literal positions, not escapes or case
// switches. The last field is the mask rewritten in QLineEdit's inputMask syntax.
struct MaskShape {
    const char* mask;
    const char* pattern;
    bool keepsLiterals;
    QChar blank;
    int length;
    const char* qtInputMask;
};

// The expected Qt masks show the mapping. '9' (optional digit) becomes '0' and '0' (required
// digit) becomes '9'. 'A' becomes 'N', 'L' becomes 'A', 'l' becomes 'a', 'c' becomes 'x', 'C'
// becomes 'X', and "<>" becomes '!'. A leading '!' is dropped and escaped characters stay escaped.
// With no sections, literals are kept and the blank is '_'. ">LL\\A-cC<>l" has length 7: L, L, \A,
// -, c, C, l.
TEST(EditMask, ParsesItsParts) {
    const MaskShape cases[] = {
        {"!99/99/0000;1;_", "!99/99/0000", true, u'_', 10, "00/00/9999;_"},
        {"99999999999;0;_", "99999999999", false, u'_', 11, "00000000000;_"},
        {"AAA;1;_", "AAA", true, u'_', 3, "NNN;_"},
        {"0000000000;1;_", "0000000000", true, u'_', 10, "9999999999;_"},
        {"999", "999", true, u'_', 3, "000;_"},
        {"00:00;0;*", "00:00", false, u'*', 5, "99:99;*"},
        {">LL\\A-cC<>l;0;_", ">LL\\A-cC<>l", false, u'_', 7, ">AA\\A-xX!a;_"},
        {"\\9\\;#;1", "\\9\\;#", true, u'_', 3, "\\9\\;#;_"},
    };
    for (const auto& c : cases) {
        const EditMask m = EditMask::parse(c.mask);
        // Parsing a non-empty mask must not give the empty mask, which would pass text through
        // untouched.
        EXPECT_FALSE(m.isEmpty()) << c.mask;
        EXPECT_EQ(m.pattern(), c.pattern) << c.mask;
        EXPECT_EQ(m.keepsLiterals(), c.keepsLiterals) << c.mask;
        EXPECT_EQ(m.blank(), c.blank) << c.mask;
        EXPECT_EQ(m.length(), c.length) << c.mask;
        EXPECT_EQ(m.qtInputMask(), c.qtInputMask) << c.mask;
    }
}

// An empty mask is the identity: stored and displayed texts keep every space and character, no Qt
// mask is produced, and even empty text counts as complete.
TEST(EditMask, EmptyMaskLeavesTextAlone) {
    const EditMask m = EditMask::parse("");
    EXPECT_TRUE(m.isEmpty());
    EXPECT_EQ(m.length(), 0);
    EXPECT_EQ(m.qtInputMask(), "");
    EXPECT_EQ(m.toStored(" a/b "), " a/b ");
    EXPECT_EQ(m.toDisplay(" a/b "), " a/b ");
    EXPECT_TRUE(m.isComplete(""));
}

// For one mask, this holds the text as typed in the edit, what toStored must make of it, what
// toDisplay must make of that stored text, and whether the typed text fills every required
// position.
struct MaskCase {
    const char* mask;
    const char* typed;
    const char* stored;
    const char* display;
    bool complete;
};

// A typed blank, either the blank character or a space, is stored as a space. A stored text that
// holds only blanks and literals becomes "". Trailing blanks are dropped ("2012345678_" stores
// "2012345678"), and toDisplay pads them back. "01/04/19" is incomplete because the year's '0'
// positions are required, while an all-'9' mask is complete even when empty. '>' uppercases the
// stored letters. With ";0", toDisplay also accepts the literal-free "1230" and rebuilds "12:30".
TEST(EditMask, StoresAndShowsTypedText) {
    const MaskCase cases[] = {
        // dates: literals kept, untyped day or month digits as leading blanks
        {"!99/99/0000;1;_", "01/04/1991", "01/04/1991", "01/04/1991", true},
        {"!99/99/0000;1;_", "1/4/1991", " 1/ 4/1991", "_1/_4/1991", true},
        {"!99/99/0000;1;_", "1_/4_/1991", " 1/ 4/1991", "_1/_4/1991", true},
        {"!99/99/0000;1;_", "01/04/19", "01/04/19", "01/04/19__", false},
        {"!99/99/0000;1;_", "__/__/____", "", "__/__/____", false},
        {"!99/99/0000;1;_", "  /  /    ", "", "__/__/____", false},
        {"!99/99/0000;1;_", "//", "", "__/__/____", false}, // QLineEdit::text() of no date
        {"!99/99/0000;0;_", "1/4/1991", " 1 41991", "_1/_4/1991", true},
        // without "!" untyped positions trail
        {"99/99/0000;1;_", "_1/4/1991", "1 /4 /1991", "1_/4_/1991", true},
        // CUIT and document numbers: digits only, every one optional
        {"99999999999;0;_", "20123456786", "20123456786", "20123456786", true},
        {"99999999999;0;_", "2012345678_", "2012345678", "2012345678_", true},
        {"99999999999;0;_", "", "", "___________", true},
        {"99999999;0;_", "12345678", "12345678", "12345678", true},
        // plate halves: three letters or digits
        {"AAA;1;_", "AB1", "AB1", "AB1", true},
        {"AAA;1;_", "ab", "ab", "ab_", false},
        {">AAA;1;_", "ab1", "AB1", "AB1", true},
        // receipt number: ten required digits
        {"0000000000;1;_", "0000012345", "0000012345", "0000012345", true},
        {"0000000000;1;_", "123", "123", "123_______", false},
        // literals dropped from the stored text
        {"00:00;0;_", "12:30", "1230", "12:30", true},
        {"00:00;0;_", "1230", "1230", "12:30", true},
    };
    for (const auto& c : cases) {
        const EditMask m = EditMask::parse(c.mask);
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(m.toStored(typed), c.stored) << c.mask << " typed " << c.typed;
        EXPECT_EQ(m.toDisplay(c.stored), c.display) << c.mask << " stored " << c.stored;
        // Storing the display of a stored text must give that stored text again. Otherwise a value
        // loaded into the edit and saved untouched would change.
        EXPECT_EQ(m.toStored(m.toDisplay(c.stored)), c.stored) << c.mask << " " << c.stored;
        EXPECT_EQ(m.isComplete(typed), c.complete) << c.mask << " typed " << c.typed;
    }
}

// A character that fits no position, or one too many, makes toStored throw and isComplete return
// false. toDisplay returns such text unchanged instead of throwing, so it can still be shown in
// the edit.
TEST(EditMask, RefusesCharactersThatSuitNoPosition) {
    const std::pair<const char*, const char*> cases[] = {
        {"AAA;1;_", "A-1"},
        {"AAA;1;_", "ABCD"},
        {"0000000000;1;_", "12345678901"},
        {"!99/99/0000;1;_", "ab/cd/efgh"},
        {"99999999999;0;_", "20-12345678-6"},
        {"LL;1;_", "A1"},
    };
    for (const auto& [mask, typed] : cases) {
        const EditMask m = EditMask::parse(mask);
        EXPECT_THROW(m.toStored(typed), ConversionError) << mask << " typed " << typed;
        EXPECT_FALSE(m.isComplete(typed)) << mask << " typed " << typed;
        EXPECT_EQ(m.toDisplay(typed), typed) << mask << " shows what it cannot place";
    }
}

// With literals kept and a leading '!', the stored text of a typed date, blanks as leading spaces,
// is in a form toDate accepts.
TEST(EditMask, StoredDateReadsBack) {
    const EditMask m = EditMask::parse("!99/99/0000;1;_");
    EXPECT_EQ(toDate(m.toStored("1/4/1991")), QDate(1991, 4, 1));
    EXPECT_EQ(toDate(m.toStored("31/12/2024")), QDate(2024, 12, 31));
}

} // namespace

// Dates are kept as "yyyy-MM-dd" text. What the program reads and writes must be exactly what
// Qt's own format gives, for every day and for every kind of bad text.
TEST(StoredDates, ReadAndWrittenAsQtsFormatDoes) {
    // In Qt's pattern, yyyy is the year and MM and dd are the month and day padded to two digits.
    const QString iso = QStringLiteral("yyyy-MM-dd");
    // Every day from 25 December 1899 to 5 January 2101, over 73,000 dates, must match Qt both
    // ways. ASSERT stops at the first mismatch, so a broken conversion reports one day rather than
    // thousands.
    for (QDate d(1899, 12, 25); d <= QDate(2101, 1, 5); d = d.addDays(1)) {
        ASSERT_EQ(store::dateToStored(d), d.toString(iso));
        ASSERT_EQ(store::dateFromStored(d.toString(iso)), d);
    }
    // For an invalid date, a year below 1000, one above 9999 and a negative year, dateToStored
    // must give whatever Qt's toString gives.
    for (const QDate& d : {QDate(), QDate(999, 3, 1), QDate(10000, 1, 1), QDate(-5, 6, 7)})
        EXPECT_EQ(store::dateToStored(d), d.toString(iso)) << d.toString().toStdString();
    // The bad or edge texts cover impossible days, unpadded fields, other separators, a time after
    // the date, years at the edges of four digits, a sign in the year, a letter in the month,
    // empty and cut texts, digits of another script and a leading space.
    for (const char* text :
         {"2026-02-29",          "2024-02-29",       "2026-13-01", "2026-00-10", "2026-04-31",
          "2026-04-00",          "2026-4-01",        "2026-04-1",  "20260401",   "2026/04/01",
          "2026-04-01 10:30:00", "2026-04-01T00:00", "0999-01-01", "1000-01-01", "9999-12-31",
          "+026-04-01",          "2026-0a-01",       "",           "2026-04-",   "२०२६-०४-०१",
          " 2026-04-01"}) {
        const QString s = QString::fromUtf8(text);
        // The expected value is Qt's parse of only the first ten characters. So "2026-04-01
        // 10:30:00" must read as its date, and anything past the tenth character is ignored.
        EXPECT_EQ(store::dateFromStored(s), QDate::fromString(s.left(10), iso)) << text;
    }
}
