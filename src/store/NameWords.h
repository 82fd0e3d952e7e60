// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace store {

// A name as a clerk types it to find it: capitals, without accents ("Ñ" is "N"), its words
// apart. "Núñez, José" folds to "NUNEZ JOSE".
QString foldName(const QString& text);
// The folded words of a text; punctuation separates words like blanks do.
QStringList nameWords(const QString& text);

// True when every word of `wanted` begins some word of `name`, without regard to accents or
// capitals: "nu jo" finds "NÚÑEZ JOSÉ" and "JOSÉ NÚÑEZ". No wanted word finds every name.
bool nameMatches(const QString& name, const QStringList& wantedWords);

// The SQL function NOMBRE_COINCIDE(name, wanted) of nameMatches, for the statements of `db`.
// Like the collation it lives only in the connection, never in a file's schema.
inline constexpr char kNameMatchFunction[] = "NOMBRE_COINCIDE";
void registerNameMatch(sqlite3* db);

} // namespace store
