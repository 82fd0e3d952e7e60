// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/Rounding.h"

#include <gtest/gtest.h>

TEST(Rounding, CentsTiesToEvenOnTheValueHeld) {
    struct Case {
        double in;
        double out;
    };
    const Case cases[] = {
        {0.125, 0.12},
        {0.375, 0.38},
        {-0.125, -0.12},
        {7.0, 7.0},
        // Amounts a double cannot hold exactly round as the value held: 1.005 and 1.575 are
        // held just below the tie, 2.345 and 7.575 just above it.
        {1.005, 1.0},
        {1.575, 1.57},
        {2.345, 2.35},
        {7.575, 7.58},
        {-0.375, -0.38},
        {99.999, 100.0},
        {1e9 + 0.5, 1e9 + 0.5},
        {0.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(operations::Redondear_centavos(c.in), c.out) << c.in;
}
