// SPDX-License-Identifier: GPL-3.0-or-later
// The CUIT check-digit rule and `tramvel-admin cuit`.
#include "registers/Cuit.h"

#include "fixtures/AdminRun.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the input, whether cuitValido must accept it, and the reason printed when
// the result disagrees.
struct CuitCase {
    const char* text;
    bool valid;
    const char* why;
};

// In the sums below R is S modulo 11 and the check digit is 11 − R, so S = 148 gives R = 5 and
// digit 6; the results 10 and 11 both become 0. Only eleven digits with a nonzero first digit
// pass, while the empty text counts as valid.
const CuitCase kCases[] = {
    {"", true, "nothing typed yet"},
    {"20123456786", true, "S = 148, R = 5, check digit 6"},
    {"20123456787", false, "S = 148 wants 6, not 7"},
    {"20123456785", false, "S = 148 wants 6, not 5"},
    {"20123456000", true, "R = 1: the check digit 10 becomes 0"},
    {"20123456001", false, "R = 1 accepts only 0"},
    {"20123456009", false, "R = 1 accepts only 0"},
    {"20123456700", true, "R = 0: the check digit 11 becomes 0"},
    {"20123456701", false, "R = 0 accepts only 0"},
    {"01234567892", false, "a leading zero leaves ten significant digits"},
    {"2012345678", false, "ten digits"},
    {"201234567861", false, "twelve digits"},
    {"00000000000", false, "zero has one digit"},
    {"20-12345678-6", false, "not a number"},
    {"2012345678x", false, "not a number"},
};

TEST(Cuit, CheckDigitRule) {
    for (const CuitCase& c : kCases)
        EXPECT_EQ(registers::cuitValido(QString::fromLatin1(c.text)), c.valid)
            << "\"" << c.text << "\": " << c.why;
}

// cuitCheckDigit takes the ten leading digits and returns the digit the eleventh place must hold.
TEST(Cuit, CheckDigitOfTheWorkedSum) {
    EXPECT_EQ(registers::cuitCheckDigit(QStringLiteral("2012345678")), 6);
    EXPECT_EQ(registers::cuitCheckDigit(QStringLiteral("2012345600")), 0); // R = 1
    EXPECT_EQ(registers::cuitCheckDigit(QStringLiteral("2012345670")), 0); // R = 0
    // Missing digits count as 0: "20123" weighs like "2012300000".
    EXPECT_EQ(registers::cuitCheckDigit(QStringLiteral("20123")),
              registers::cuitCheckDigit(QStringLiteral("2012300000")));
}

TEST(Cuit, AdminCommandPrintsTheVerdictAndExitsWithIt) {
    struct Run {
        QString arg;
        QString out;
        int status;
    };
    // The command answers on standard output and exits 0 for a valid number; unlike cuitValido, it
    // rejects the empty argument.
    for (const Run& r : {Run{"20123456786", "valido\n", 0}, Run{"20123456787", "invalido\n", 1},
                         Run{"0123456789", "invalido\n", 1}, Run{"", "invalido\n", 1}}) {
        const fixtures::AdminRun run = fixtures::runAdmin({QStringLiteral("cuit"), r.arg});
        EXPECT_EQ(QString::fromUtf8(run.out), r.out) << r.arg.toStdString();
        EXPECT_EQ(run.status, r.status) << r.arg.toStdString();
    }
    // Without a number the command prints its usage to standard error and exits 1.
    const fixtures::AdminRun usage = fixtures::runAdmin({QStringLiteral("cuit")});
    EXPECT_EQ(usage.status, 1);
    EXPECT_TRUE(usage.err.contains("tramvel-admin cuit NUMERO"));
}

} // namespace
