// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SpanishCollation.h"

#include <QString>

#include <sqlite3.h>

#include <array>
#include <cstring>

namespace store {

namespace {

// How one character sorts: by its letter first, then by its accent, then by its case.
struct Weight {
    // The first key of the order: the base letter's capital code times two, or the character's own
    // code times two.
    char32_t letter;
    // The code of the combining mark left by decomposition, or 0; it only breaks ties between
    // equal letters.
    int accent;
    // 1 for a small letter, so at equal letters and accents the capital sorts first.
    int smallLetter;
};

// "é" as C3 A9 gives (0x03 << 6) | 0x29 = 0xE9. A cut-short sequence stops at the first byte that
// is not a continuation and returns what it gathered; a stray continuation byte is returned as
// itself.
char32_t decodeNext(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    int extra = 0;
    char32_t cp = c;
    if (c >= 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else if (c >= 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if (c >= 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    }
    ++i;
    for (int k = 0; k < extra && i < s.size() && (byte(i) & 0xC0) == 0x80; ++k, ++i)
        cp = (cp << 6) | (byte(i) & 0x3F);
    return cp;
}

// "Ñ" is a letter of its own, after "N": the letters keep their code times two, so it fits
// between "N" and "O".
constexpr char32_t kEnye = U'N' * 2 + 1;

Weight computeWeight(char32_t cp) {
    if (cp < 0x80) {
        // 'a' (97) and 'A' (65) both weigh (65) * 2 = 130 and differ only by smallLetter.
        if (cp >= U'a' && cp <= U'z') return {(cp - 32) * 2, 0, 1};
        return {cp * 2, 0, 0};
    }
    // Checked before decomposition, which would otherwise weigh Ñ as an N with a mark; 157 lies
    // between N's 156 and O's 158.
    if (cp == U'Ñ') return {kEnye, 0, 0};
    if (cp == U'ñ') return {kEnye, 0, 1};
    if (cp > 0xFFFF) return {cp * 2, 0, 0};
    const QChar ch(static_cast<char16_t>(cp));
    const QString parts = ch.decomposition();
    // Only a canonical decomposition to an ASCII base counts: 'é' weighs as 'E' (138), with accent
    // 0x301 and smallLetter 1.
    if (ch.decompositionTag() == QChar::Canonical && !parts.isEmpty() &&
        parts.front().unicode() < 0x80) {
        const QChar base = parts.front();
        return {static_cast<char32_t>(base.toUpper().unicode()) * 2,
                static_cast<int>(parts.size() > 1 ? parts[1].unicode() : 0),
                static_cast<int>(base.isLower())};
    }
    if (ch.isLower()) return {static_cast<char32_t>(ch.toUpper().unicode()) * 2, 0, 1};
    return {cp * 2, 0, 0};
}

// Names are nearly all Latin-1: their weights are worked out once.
Weight weightOf(char32_t cp) {
    static const auto latin1 = [] {
        std::array<Weight, 0x100> table{};
        for (char32_t c = 0; c < 0x100; ++c)
            table[c] = computeWeight(c);
        return table;
    }();
    return cp < 0x100 ? latin1[cp] : computeWeight(cp);
}

int sign(long long v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

int collate(void*, int lenA, const void* a, int lenB, const void* b) {
    return compareSpanish(
        std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(lenA)),
        std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(lenB)));
}

} // namespace

int compareSpanish(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    int accents = 0, cases = 0;
    while (i < a.size() && j < b.size()) {
        const Weight x = weightOf(decodeNext(a, i));
        const Weight y = weightOf(decodeNext(b, j));
        if (x.letter != y.letter) return x.letter < y.letter ? -1 : 1;
        if (accents == 0) accents = sign(x.accent - y.accent);
        if (cases == 0) cases = sign(x.smallLetter - y.smallLetter);
    }
    // Once the shorter string's letters all match, the longer one sorts after, whatever the
    // accents: "e" sorts before "éa".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    // The first accent difference found decides, then the first case difference: "e" sorts before
    // "é", and "A" before "a".
    if (accents != 0) return accents;
    if (cases != 0) return cases;
    // Bytes settle the last ties, so two texts compare equal only when they are identical.
    const int bytes = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    return bytes != 0 ? sign(bytes) : sign(static_cast<long long>(a.size()) - b.size());
}

void registerSpanishCollation(sqlite3* db) {
    sqlite3_create_collation_v2(db, kSpanishCollation, SQLITE_UTF8, nullptr, collate, nullptr);
}

} // namespace store
