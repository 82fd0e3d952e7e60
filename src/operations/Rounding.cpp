// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/Rounding.h"

#include <cfenv>
#include <cmath>

namespace operations {

double Redondear_centavos(double x) {
    const long double held = x;
    const long double whole = std::trunc(held);
    const long double cents = (held - whole) * 100.0L;
    // nearbyint follows the rounding mode, which is to-nearest-even unless someone changed it.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double rounded = std::nearbyint(cents);
    std::fesetround(saved);
    return static_cast<double>(whole + rounded / 100.0L);
}

} // namespace operations
