// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace store::windows1252 {

// The declaration export file is written in Windows-1252, one byte per character. These
// conversions are strict: a character outside the code page (and the five byte values the
// code page leaves undefined) is an error, never a "?".

// The first character of `text` that Windows-1252 cannot encode, or nothing when every
// character can be written.
std::optional<char32_t> firstUnencodable(const QString& text);
inline bool canEncode(const QString& text) {
    return !firstUnencodable(text).has_value();
}

// The bytes of `text`; throws EngineError naming the first character that cannot be encoded.
QByteArray encode(const QString& text);
// The text of Windows-1252 bytes; throws EngineError on a byte the code page leaves undefined.
QString decode(const QByteArray& bytes);

// How the user is told that a character cannot be written: the character and its code.
QString refusalMessage(char32_t character);

} // namespace store::windows1252
