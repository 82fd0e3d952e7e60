// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/NameWords.h"

#include <sqlite3.h>

#include <array>
#include <memory>

namespace store {

namespace {

// ASCII is only uppercased. Other characters with a canonical decomposition that starts with an
// ASCII base letter become that letter in capitals, so "ñ" (an "n" plus a combining tilde) gives
// "N". Any other character is only uppercased.
QChar foldChar(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80) return c.toUpper();
    const QString parts = c.decomposition();
    if (c.decompositionTag() == QChar::Canonical && !parts.isEmpty() &&
        parts.front().unicode() < 0x80)
        return parts.front().toUpper();
    return c.toUpper();
}

// Names are nearly all Latin-1: their folding is worked out once.
QChar folded(QChar c) {
    // Built on the first call and kept for the whole program: one entry for each code unit below
    // 0x100, so common names never decompose characters again.
    static const auto latin1 = [] {
        std::array<char16_t, 0x100> table{};
        for (char16_t u = 0; u < 0x100; ++u)
            table[u] = foldChar(QChar(u)).unicode();
        return table;
    }();
    return c.unicode() < 0x100 ? QChar(latin1[c.unicode()]) : foldChar(c);
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber();
}

void nameMatchFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // A NULL name never matches, even though nameMatches would accept any name when no words are
    // wanted.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    // The wanted words are the same for every row: split once per statement and kept by
    // the engine beside it.
    const auto* wanted = static_cast<const QStringList*>(sqlite3_get_auxdata(ctx, 1));
    QStringList words;
    // On the first row the words are split and a copy is handed to the engine with its deleter.
    // This row reads the local copy, since the one handed over belongs to the engine from then on.
    if (!wanted) {
        words = nameWords(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[1]))));
        auto kept = std::make_unique<QStringList>(words);
        sqlite3_set_auxdata(ctx, 1, kept.release(),
                            [](void* p) { delete static_cast<QStringList*>(p); });
        wanted = &words;
    }
    const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    sqlite3_result_int(ctx, nameMatches(QString::fromUtf8(name), *wanted) ? 1 : 0);
}

} // namespace

// Any run of non-word characters becomes one blank, and leading or trailing runs become none. A
// blank is written only before the next word character, and only once there is text: " Núñez,
// José." gives "NUNEZ JOSE".
QString foldName(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool gap = false;
    for (const QChar c : text) {
        if (!isWordChar(c)) {
            gap = !out.isEmpty();
            continue;
        }
        if (gap) out += QLatin1Char(' ');
        gap = false;
        out += folded(c);
    }
    return out;
}

QStringList nameWords(const QString& text) {
    const QString f = foldName(text);
    // Without this check, an empty text would split into one empty word, and as a wanted word that
    // would match any name that has a word.
    return f.isEmpty() ? QStringList() : f.split(QLatin1Char(' '));
}

bool nameMatches(const QString& name, const QStringList& wantedWords) {
    // Each wanted word only has to begin some word of the name, and one name word may serve
    // several wanted words: "j jo" finds "JOSÉ".
    if (wantedWords.isEmpty()) return true;
    const QStringList words = nameWords(name);
    for (const QString& w : wantedWords) {
        bool found = false;
        for (const QString& n : words)
            if (n.startsWith(w)) {
                found = true;
                break;
            }
        if (!found) return false;
    }
    return true;
}

void registerNameMatch(sqlite3* db) {
    // With SQLITE_DIRECTONLY, only statements can call the function, not triggers or views stored
    // in a file.
    sqlite3_create_function_v2(db, kNameMatchFunction, 2,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                               nameMatchFunction, nullptr, nullptr, nullptr);
}

} // namespace store
