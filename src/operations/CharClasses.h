// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace operations {

// True when every character is a decimal digit "0" to "9"; true for an empty text.
bool Solo_digitos(const QString& text);
// True when every character is an upper-case letter "A" to "Z"; true for an empty text.
// Lower case, accented letters and blanks are not letters here.
bool Solo_letras(const QString& text);

} // namespace operations
