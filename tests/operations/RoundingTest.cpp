#include "operations/Rounding.h"

#include <gtest/gtest.h>

TEST(Rounding, CentsTiesToEvenOnTheValueHeld) {
    struct Case {
        long double in;
        double out;
    };
    const Case cases[] = {
        {0.125L, 0.12},
        {0.375L, 0.38},
        {-0.125L, -0.12},
        {7.0L, 7.0},
        // Amounts a double cannot hold exactly round as the value held: 1.005 is held just
        // below the tie, 2.345 just above it.
        {1.005, 1.0},
        {2.345, 2.35},
        {-0.375L, -0.38},
        {99.999L, 100.0},
        {1e9L + 0.5L, 1e9 + 0.5},
        {0.0L, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(operations::Redondear_centavos(c.in), c.out) << static_cast<double>(c.in);
}
