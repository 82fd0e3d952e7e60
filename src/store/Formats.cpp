// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Formats.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace store::formats {

const Settings& settings() {
    static const Settings fixed;
    return fixed;
}

ConversionError::ConversionError(const QString& msg)
    : std::runtime_error(msg.toStdString()), message_(msg) {}

namespace {

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Only blanks count as padding around a typed value, as in the rest of the program.
QString stripBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return text.mid(first, last - first);
}

qsizetype skipDigits(const QString& s, qsizetype i) {
    while (i < s.size() && isAsciiDigit(s[i]))
        ++i;
    return i;
}

// The number as from_chars reads it: "." as decimal mark and no leading "+".
std::string toCharsSyntax(const QString& s) {
    std::string out = s.toStdString();
    if (!out.empty() && out.front() == '+') out.erase(0, 1);
    std::replace(out.begin(), out.end(), static_cast<char>(settings().decimalSeparator.unicode()),
                 '.');
    return out;
}

} // namespace

long double toFloat(const QString& text) {
    const auto invalid = [&] {
        return ConversionError(
            QStringLiteral("'%1' no es un valor de punto flotante válido").arg(text));
    };
    const QString s = stripBlanks(text);
    qsizetype i = (!s.isEmpty() && (s[0] == u'+' || s[0] == u'-')) ? 1 : 0;
    const qsizetype intEnd = skipDigits(s, i);
    qsizetype digits = intEnd - i;
    i = intEnd;
    if (i < s.size() && s[i] == settings().decimalSeparator) {
        const qsizetype fracEnd = skipDigits(s, i + 1);
        digits += fracEnd - i - 1;
        i = fracEnd;
    }
    if (digits == 0) throw invalid();
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype e = i + 1;
        if (e < s.size() && (s[e] == u'+' || s[e] == u'-')) ++e;
        const qsizetype expEnd = skipDigits(s, e);
        if (expEnd == e) throw invalid();
        i = expEnd;
    }
    if (i != s.size()) throw invalid();

    const std::string plain = toCharsSyntax(s);
    long double value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (ec != std::errc{} || end != plain.data() + plain.size()) throw invalid();
    // Every float the tables hold is a double: a value beyond its range would be stored as
    // an infinity.
    if (!std::isfinite(static_cast<double>(value)))
        throw ConversionError(
            QStringLiteral("'%1' excede el rango de los valores de punto flotante").arg(text));
    return value;
}

std::int64_t toInt(const QString& text) {
    const auto invalid = [&] {
        return ConversionError(QStringLiteral("'%1' no es un valor entero válido").arg(text));
    };
    const QString s = stripBlanks(text);
    const qsizetype start = (!s.isEmpty() && (s[0] == u'+' || s[0] == u'-')) ? 1 : 0;
    if (skipDigits(s, start) != s.size() || s.size() == start) throw invalid();

    const std::string plain = toCharsSyntax(s);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (ec != std::errc{} || end != plain.data() + plain.size()) throw invalid();
    return value;
}

QDate toDate(const QString& text) {
    const auto invalid = [&] {
        return ConversionError(QStringLiteral("'%1' no es una fecha válida").arg(text));
    };
    const QStringList parts = stripBlanks(text).split(settings().dateSeparator);
    if (parts.size() != 3) throw invalid();

    // Day, month and year in the order of the short date format (day first).
    const int maxWidth[3] = {2, 2, 4};
    const int minWidth[3] = {1, 1, 4};
    int numbers[3] = {};
    for (int k = 0; k < 3; ++k) {
        QString number = parts[k];
        while (number.startsWith(u' '))
            number.remove(0, 1);
        if (number.size() < minWidth[k] || number.size() > maxWidth[k] ||
            skipDigits(number, 0) != number.size())
            throw invalid();
        numbers[k] = number.toInt();
    }
    const QDate date(numbers[2], numbers[1], numbers[0]);
    if (!date.isValid()) throw invalid();
    return date;
}

QString dateToText(const QDate& d) {
    if (!d.isValid()) return {};
    const QChar sep = settings().dateSeparator;
    return QStringLiteral("%1%2%3%4%5")
        .arg(d.day(), 2, 10, QChar(u'0'))
        .arg(sep)
        .arg(d.month(), 2, 10, QChar(u'0'))
        .arg(sep)
        .arg(d.year(), 4, 10, QChar(u'0'));
}

QString floatToText(double v) {
    if (std::isnan(v)) return QStringLiteral("NAN");
    if (std::isinf(v)) return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (v == 0) return QStringLiteral("0"); // also for -0.0
    char buffer[1100];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    return text.replace(u'.', settings().decimalSeparator);
}

// ---- display formats ----------------------------------------------------------------------

namespace {

bool isQuote(QChar c) {
    return c == u'\'' || c == u'"';
}

// The sections "positive;negative;zero"; a ";" inside quotes belongs to the text.
QStringList splitSections(const QString& format) {
    QStringList sections{QString()};
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == u';') {
            sections.append(QString());
            continue;
        }
        sections.last() += c;
    }
    return sections;
}

// Calls `onChar(c, inFraction)` for every character of a section outside quotes and
// `onQuoted(text)` for quoted text, the quotes removed.
template <typename OnChar, typename OnQuoted>
void walkSection(const QString& section, OnChar onChar, OnQuoted onQuoted) {
    bool inFraction = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (isQuote(c)) {
            const qsizetype close = section.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? section.size() : close;
            onQuoted(section.mid(i + 1, end - i - 1));
            i = end;
            continue;
        }
        onChar(c, inFraction);
        if (c == u'.') inFraction = true;
    }
}

struct Layout {
    int intPlaces = 0;  // digit places before the decimal point
    int minInt = 0;     // of them, those from the first "0" on
    int fracPlaces = 0; // digit places after the decimal point
    int minFrac = 0;    // of them, those up to the last "0"
    bool grouping = false;
};

Layout analyse(const QString& section) {
    Layout l;
    bool zeroSeen = false;
    walkSection(
        section,
        [&](QChar c, bool inFraction) {
            if (c == u',') l.grouping = true;
            if (c != u'0' && c != u'#') return;
            if (inFraction) {
                ++l.fracPlaces;
                if (c == u'0') l.minFrac = l.fracPlaces;
            } else {
                ++l.intPlaces;
                zeroSeen = zeroSeen || c == u'0';
                if (zeroSeen) ++l.minInt;
            }
        },
        [](const QString&) {});
    return l;
}

struct Decimal {
    std::string intDigits;  // no leading zeros; empty for a zero integer part
    std::string fracDigits; // exactly the requested number of places
    bool isZero() const {
        return intDigits.empty() && fracDigits.find_first_not_of('0') == std::string::npos;
    }
};

// Rounds a non-negative value to `places` decimals, half away from zero, as its exact
// decimal expansion says. The binary value is written with 64 places more than asked: a
// long double that is not exactly on a tie lies further from it than that, so 2.675 (held
// as 2.67499999999999982...) rounds to 2.67 while 0.125 (exact) rounds to 0.13.
Decimal roundDecimal(long double magnitude, int places) {
    std::string buffer(5000 + places + 64, '\0');
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::fixed, places + 64);
    const std::string text(buffer.data(), result.ptr);
    const std::size_t point = text.find('.');
    std::string digits = text.substr(0, point) + text.substr(point + 1, places);
    if (text[point + 1 + places] >= '5') {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    Decimal d;
    d.fracDigits = digits.substr(digits.size() - places);
    d.intDigits = digits.substr(0, digits.size() - places);
    d.intDigits.erase(0, d.intDigits.find_first_not_of('0'));
    if (d.intDigits.find_first_not_of('0') == std::string::npos) d.intDigits.clear();
    return d;
}

QString renderSection(const QString& section, const Layout& layout, const Decimal& value) {
    QString digits = QString::fromStdString(value.intDigits);
    if (digits.size() < layout.minInt) digits.prepend(QString(layout.minInt - digits.size(), u'0'));
    QString fraction = QString::fromStdString(value.fracDigits);
    while (fraction.size() > layout.minFrac && fraction.endsWith(u'0'))
        fraction.chop(1);

    QString out;
    const int count = static_cast<int>(digits.size());
    // r is the place of a digit counted from the units (0).
    const auto putDigit = [&](int r) {
        out += digits[count - 1 - r];
        if (layout.grouping && r > 0 && r % 3 == 0) out += settings().thousandsSeparator;
    };
    const auto putLeadingDigits = [&](int from) {
        for (int r = count - 1; r >= from; --r)
            putDigit(r);
    };
    int intPlace = 0;
    int fracPlace = 0;
    bool pointSeen = false;
    walkSection(
        section,
        [&](QChar c, bool inFraction) {
            if (c == u'0' || c == u'#') {
                if (inFraction) {
                    if (fracPlace < fraction.size()) out += fraction[fracPlace];
                    ++fracPlace;
                    return;
                }
                // The first place also takes the digits that have no place of their own.
                if (intPlace == 0) putLeadingDigits(layout.intPlaces);
                const int r = layout.intPlaces - 1 - intPlace++;
                if (r < count) putDigit(r);
            } else if (c == u'.') {
                if (pointSeen) return;
                pointSeen = true;
                if (layout.intPlaces == 0) putLeadingDigits(0);
                if (!fraction.isEmpty()) out += settings().decimalSeparator;
            } else if (c != u',') {
                out += c;
            }
        },
        [&](const QString& quoted) { out += quoted; });
    return out;
}

} // namespace

QString formatFloat(const QString& format, long double v) {
    if (std::isnan(v)) return QStringLiteral("NAN");
    if (std::isinf(v)) return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    const QStringList sections = splitSections(format);
    if (sections[0].isEmpty()) return floatToText(static_cast<double>(v));

    const bool negative = v < 0;
    const bool ownNegative = negative && sections.size() > 1 && !sections[1].isEmpty();
    QString section = ownNegative ? sections[1] : sections[0];
    Layout layout = analyse(section);
    Decimal value = roundDecimal(std::fabs(v), layout.fracPlaces);
    // A value that rounds to zero shows as zero, without sign: through the zero section when
    // there is one, else through the positive section.
    if (value.isZero()) {
        section = sections.size() > 2 && !sections[2].isEmpty() ? sections[2] : sections[0];
        layout = analyse(section);
        value = roundDecimal(0, layout.fracPlaces);
        return renderSection(section, layout, value);
    }
    const QString text = renderSection(section, layout, value);
    return negative && !ownNegative ? QStringLiteral("-") + text : text;
}

// ---- edit masks ---------------------------------------------------------------------------

namespace {

bool isSlotKind(QChar c) {
    return QStringLiteral("90AaLlCc#").contains(c);
}

bool isRequired(char kind) {
    return kind == '0' || kind == 'A' || kind == 'L' || kind == 'C';
}

bool accepts(char kind, QChar c) {
    switch (kind) {
    case '9':
    case '0':
        return isAsciiDigit(c);
    case '#':
        return isAsciiDigit(c) || c == u'+' || c == u'-';
    case 'A':
    case 'a':
        return c.isLetter() || isAsciiDigit(c);
    case 'L':
    case 'l':
        return c.isLetter();
    default: // 'C', 'c'
        return !c.isNull();
    }
}

// The mask's parts split at ";" that no "\" escapes.
QStringList splitMask(const QString& mask) {
    QStringList parts{QString()};
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (mask[i] == u'\\' && i + 1 < mask.size()) {
            parts.last() += mask.mid(i, 2);
            ++i;
        } else if (mask[i] == u';') {
            parts.append(QString());
        } else {
            parts.last() += mask[i];
        }
    }
    return parts;
}

} // namespace

EditMask EditMask::parse(const QString& mask) {
    EditMask m;
    if (mask.isEmpty()) return m;
    const QStringList parts = splitMask(mask);
    m.pattern_ = parts[0];
    m.keepLiterals_ = parts.size() < 2 || parts[1].trimmed() != QStringLiteral("0");
    if (parts.size() > 2 && !parts[2].isEmpty()) m.blank_ = parts[2][0];

    int letterCase = 0;
    const QString& p = m.pattern_;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        const bool next = i + 1 < p.size();
        if (c == u'\\' && next) {
            m.slots_.push_back({p[++i], 0, letterCase});
        } else if (c == u'!') {
            m.leadingBlanks_ = true;
        } else if ((c == u'<' && next && p[i + 1] == u'>') ||
                   (c == u'>' && next && p[i + 1] == u'<')) {
            letterCase = 0;
            ++i;
        } else if (c == u'>' || c == u'<') {
            letterCase = c == u'>' ? 1 : -1;
        } else if (isSlotKind(c)) {
            m.slots_.push_back({QChar(), static_cast<char>(c.unicode()), letterCase});
        } else {
            m.slots_.push_back({c, 0, letterCase});
        }
    }
    return m;
}

QString EditMask::qtInputMask() const {
    if (isEmpty()) return {};
    // QLineEdit reads "9" as a required digit and "0" as an optional one, the other way round.
    static const QString from = QStringLiteral("09AaLlCc#");
    static const QString to = QStringLiteral("90NnAaXx#");
    static const QString qtSpecial = QStringLiteral("AaNnXx90Dd#HhBb<>!;[]{}\\");
    QString out;
    int letterCase = 0;
    for (const Slot& s : slots_) {
        if (s.letterCase != letterCase) {
            out += s.letterCase > 0 ? u'>' : s.letterCase < 0 ? u'<' : u'!';
            letterCase = s.letterCase;
        }
        if (s.literal.isNull()) {
            out += to[from.indexOf(QLatin1Char(s.kind))];
        } else {
            if (qtSpecial.contains(s.literal)) out += u'\\';
            out += s.literal;
        }
    }
    return out + u';' + blank_;
}

// Places a text into the positions of the mask: each cell holds its literal, a typed
// character, or null when untyped. Throws when a character suits no position.
std::vector<QChar> EditMask::fit(const QString& text) const {
    const auto invalid = [&] {
        return ConversionError(
            QStringLiteral("'%1' no es un valor válido para la máscara '%2'").arg(text, pattern_));
    };
    std::vector<QChar> cells(slots_.size());
    std::size_t p = 0;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        const bool blank = c == blank_ || c == u' ';
        if (p == slots_.size()) {
            if (!blank) throw invalid();
            ++i;
            continue;
        }
        const Slot& s = slots_[p];
        if (!s.literal.isNull()) {
            cells[p++] = s.literal;
            if (c == s.literal) ++i;
            continue;
        }
        if (blank || accepts(s.kind, c)) {
            if (!blank)
                cells[p] = s.letterCase > 0 ? c.toUpper() : s.letterCase < 0 ? c.toLower() : c;
            ++p;
            ++i;
            continue;
        }
        // A literal typed early skips the positions before it, which stay untyped.
        const auto ahead =
            std::find_if(slots_.begin() + static_cast<std::ptrdiff_t>(p), slots_.end(),
                         [c](const Slot& t) { return t.literal == c; });
        if (ahead == slots_.end()) throw invalid();
        p = static_cast<std::size_t>(ahead - slots_.begin());
    }
    for (; p < slots_.size(); ++p)
        if (!slots_[p].literal.isNull()) cells[p] = slots_[p].literal;
    return cells;
}

// Within each run of optional positions between literals, the typed characters keep their
// order and the untyped positions go first with "!", last without. A run with a required
// position keeps the places where its characters were typed.
void EditMask::justify(std::vector<QChar>& cells) const {
    std::size_t start = 0;
    while (start < slots_.size()) {
        std::size_t end = start;
        bool optional = true;
        for (; end < slots_.size() && slots_[end].literal.isNull(); ++end)
            optional = optional && !isRequired(slots_[end].kind);
        if (optional)
            std::stable_partition(cells.begin() + static_cast<std::ptrdiff_t>(start),
                                  cells.begin() + static_cast<std::ptrdiff_t>(end),
                                  [this](QChar c) { return c.isNull() == leadingBlanks_; });
        start = end + 1;
    }
}

QString EditMask::render(const std::vector<QChar>& cells, bool literals, QChar empty) const {
    QString out;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].literal.isNull()) {
            if (literals) out += slots_[i].literal;
        } else {
            out += cells[i].isNull() ? empty : cells[i];
        }
    }
    return out;
}

QString EditMask::toStored(const QString& typed) const {
    if (isEmpty()) return typed;
    std::vector<QChar> cells = fit(typed);
    bool anyTyped = false;
    for (std::size_t i = 0; i < slots_.size(); ++i)
        anyTyped = anyTyped || (slots_[i].literal.isNull() && !cells[i].isNull());
    if (!anyTyped) return {};
    justify(cells);
    QString stored = render(cells, keepLiterals_, u' ');
    while (stored.endsWith(u' '))
        stored.chop(1);
    return stored;
}

QString EditMask::toDisplay(const QString& stored) const {
    if (isEmpty()) return stored;
    std::vector<QChar> cells;
    try {
        cells = fit(stored);
    } catch (const ConversionError&) {
        return stored;
    }
    justify(cells);
    return render(cells, true, blank_);
}

bool EditMask::isComplete(const QString& typed) const {
    if (isEmpty()) return true;
    try {
        const std::vector<QChar> cells = fit(typed);
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (isRequired(slots_[i].kind) && cells[i].isNull()) return false;
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

} // namespace store::formats
