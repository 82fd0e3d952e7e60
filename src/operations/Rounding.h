// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace operations {

// Rounds an amount to cents: the integer part plus the hundredths of the fractional part
// (both truncated toward zero, so the fraction keeps the sign) rounded to the nearest
// integer, ties to even. The amount is a double, as every money value is: a formula worked
// out in extended precision is held in a double before it is rounded, so 1.5 % of 505 (just
// below 7.575 in extended precision, just above it as a double) gives 7.58. The split into
// whole and cents is then done in extended precision on the value held.
double Redondear_centavos(double x);

} // namespace operations
