#pragma once

namespace operations {

// Rounds an amount to cents: the integer part plus the hundredths of the fractional part
// (both truncated toward zero, so the fraction keeps the sign) rounded to the nearest
// integer, ties to even. Works on the value the double actually holds, in extended precision.
double Redondear_centavos(long double x);

} // namespace operations
