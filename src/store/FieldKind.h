// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace store {

// The kinds of column a table file holds.
enum class FieldKind {
    Text,     // text(n): at most n characters
    SmallInt, // signed 16-bit
    Integer,  // signed 32-bit
    AutoInc,  // 32-bit, assigned by the engine on insert, read-only
    Float,    // 64-bit binary floating point
    Date,     // calendar date, no time
};

inline bool isWholeNumber(FieldKind k) {
    return k == FieldKind::SmallInt || k == FieldKind::Integer || k == FieldKind::AutoInc;
}

} // namespace store
