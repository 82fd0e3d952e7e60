// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/CharClasses.h"

#include <algorithm>

namespace operations {

bool Solo_digitos(const QString& text) {
    // Each UTF-16 unit is compared by its code value. Digits of other scripts, which
    // QChar::isDigit accepts, fail this test.
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

bool Solo_letras(const QString& text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); });
}

} // namespace operations
