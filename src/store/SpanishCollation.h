// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

struct sqlite3;

namespace store {

// The collation that orders names as a Spanish reader expects: letters with their accents
// beside the plain letter, "Ñ" between "N" and "O", capitals and small letters together.
// It lives only in the connection: a file's schema never names it, so outside tools still
// open and check every file.
inline constexpr char kSpanishCollation[] = "ESPANOL";

// Negative, zero or positive as `a` sorts before, with or after `b` (both UTF-8). Equal only
// when the bytes are equal: ties of the letters are settled by accents, then by capitals,
// then by the bytes.
int compareSpanish(std::string_view a, std::string_view b);

// Makes the collation available to the statements of `db`.
void registerSpanishCollation(sqlite3* db);

} // namespace store
