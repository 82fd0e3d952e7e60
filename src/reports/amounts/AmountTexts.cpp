// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/amounts/AmountTexts.h"

#include <array>
#include <charconv>
#include <cmath>

namespace reports {

namespace {

// The word table: units 1 to 15, hundreds 1 to 9, tens 1 to 9.
const std::array<const char*, 33> kWords = {
    "UNO",           "DOS",        "TRES",        "CUATRO",      "CINCO",       "SEIS",
    "SIETE",         "OCHO",       "NUEVE",       "DIEZ",        "ONCE",        "DOCE",
    "TRECE",         "CATORCE",    "QUINCE",      "CIENTO",      "DOSCIENTOS",  "TRESCIENTOS",
    "CUATROCIENTOS", "QUINIENTOS", "SEISCIENTOS", "SETECIENTOS", "OCHOCIENTOS", "NOVECIENTOS",
    "DIECI",         "VEINTI",     "TREINTA",     "CUARENTA",    "CINCUENTA",   "SESENTA",
    "SETENTA",       "OCHENTA",    "NOVENTA"};

QString word(int index) {
    return QString::fromLatin1(kWords[static_cast<std::size_t>(index - 1)]);
}
QString unitsWord(int n) {
    return word(n);
}
QString hundredsWord(int h) {
    return word(15 + h);
}
QString tensWord(int t) {
    return word(24 + t);
}

// 1 to 999 999: a thousands group in front of the last three digits, as the thousands of a
// whole number are worded.
QString groupOfSix(std::int64_t n) {
    QString s;
    const std::int64_t k = n / 1000;
    if (k == 1) s += QStringLiteral(" MIL ");
    if (k > 1) s += Centenas_en_Letras(static_cast<int>(k)) + QStringLiteral(" MIL ");
    if (n % 1000 > 0) s += Centenas_en_Letras(static_cast<int>(n % 1000));
    return s;
}

// The words of a whole number of at most twelve digits.
QString wordsOf(std::int64_t n) {
    QString s = n == 0 ? QStringLiteral("Cero") : n < 0 ? QStringLiteral("MENOS ") : QString();
    const std::int64_t a = n < 0 ? -n : n;
    const std::int64_t millions = a / 1'000'000;
    if (millions == 1) s += QStringLiteral(" UN MILLON ");
    if (millions > 1) s += groupOfSix(millions) + QStringLiteral(" MILLONES ");
    const std::int64_t thousands = a % 1'000'000 / 1000;
    if (thousands == 1) s += QStringLiteral(" MIL ");
    if (thousands > 1)
        s += Centenas_en_Letras(static_cast<int>(thousands)) + QStringLiteral(" MIL ");
    if (a % 1000 > 0) s += Centenas_en_Letras(static_cast<int>(a % 1000));
    return s;
}

// An amount as the decimal text it was written with: the shortest digits that read back as
// the same double. Working on these digits rather than on the binary fraction keeps a half
// cent a half cent: 0.995 is held as 0.99499999..., yet it is written and meant as 0.995.
struct Decimal {
    bool negative = false;
    QString whole;    // digits, at least one
    QString fraction; // digits after the point, padded with zeros to at least three
};

Decimal decimalOf(double amount) {
    Decimal d;
    d.negative = amount < 0;
    char buffer[1100];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(amount), std::chars_format::fixed);
    const QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    const qsizetype point = text.indexOf(u'.');
    d.whole = point < 0 ? text : text.left(point);
    d.fraction = point < 0 ? QString() : text.mid(point + 1);
    while (d.fraction.size() < 3)
        d.fraction += u'0';
    return d;
}

int digit(const QString& s, qsizetype i) {
    return s[i].unicode() - u'0';
}

// Whether the digits after the first two decimals, read as a fraction of a cent, round the
// cents up: above a half always, exactly a half when the cents are odd.
bool roundsUp(const QString& fraction, int cents) {
    const QString rest = fraction.mid(2);
    if (rest[0] != u'5') return rest[0] > u'5';
    for (qsizetype i = 1; i < rest.size(); ++i)
        if (rest[i] != u'0') return true;
    return cents % 2 == 1;
}

// Adds one to a text of decimal digits.
QString incremented(QString digits) {
    qsizetype i = digits.size();
    while (i > 0 && digits[i - 1] == u'9')
        digits[--i] = u'0';
    if (i == 0) return QStringLiteral("1") + digits;
    digits[i - 1] = QChar(digits[i - 1].unicode() + 1);
    return digits;
}

QString notFinite(double amount) {
    if (std::isnan(amount)) return QStringLiteral("NAN");
    return amount < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

} // namespace

QString Centenas_en_Letras(int n) {
    if (n < 1 || n > 999) return QString();
    if (n == 100) return QStringLiteral(" CIEN ");
    QString s;
    const int h = n / 100;
    const int r = n % 100;
    const int t = r / 10;
    const int u = r % 10;
    if (h > 0) s += hundredsWord(h) + u' ';
    if (r == 20) {
        s += QStringLiteral(" VEINTE ");
    } else if (r >= 1 && r <= 15) {
        s += unitsWord(r);
    } else if (r >= 16) {
        s += u' ' + tensWord(t);
        if (t > 2 && u != 0) s += QStringLiteral(" Y ");
        if (u > 0) s += unitsWord(u);
    }
    return s;
}

QString Numero_en_Letras(std::int32_t n) {
    return wordsOf(n);
}

QString Importe_a_Texto(double amount) {
    if (!std::isfinite(amount)) return notFinite(amount);
    const Decimal d = decimalOf(amount);
    QString whole = d.whole;
    int cents = digit(d.fraction, 0) * 10 + digit(d.fraction, 1);
    // A thousandths count of three digits whose last is 5 or more adds a cent and drops the
    // thousandths; a smaller fraction is rounded to cents half to even.
    const bool up = d.fraction[0] != u'0' ? digit(d.fraction, 2) >= 5 : roundsUp(d.fraction, cents);
    if (up && ++cents == 100) {
        cents = 0;
        whole = incremented(whole);
    }
    const QString text = whole + u'.' + QStringLiteral("%1").arg(cents, 2, 10, QChar(u'0'));
    return d.negative ? u'-' + text : text;
}

QString Monto_en_Letras(double amount) {
    if (!std::isfinite(amount)) return notFinite(amount);
    const Decimal d = decimalOf(amount);
    int cents = digit(d.fraction, 0) * 10 + digit(d.fraction, 1);
    if (roundsUp(d.fraction, cents)) ++cents; // 100 stays 100: the whole part is not raised
    QString w;
    if (d.whole.size() <= 12) {
        const std::int64_t whole = d.whole.toLongLong();
        w = wordsOf(d.negative ? -whole : whole).toLower();
        while (w.startsWith(u' '))
            w.remove(0, 1);
    } else {
        w = (d.negative ? QStringLiteral("menos ") : QString()) + d.whole;
    }
    w = w.left(1).toUpper() + w.mid(1);
    return w + QStringLiteral(" con ") + QString::number(d.negative ? -cents : cents) +
           QStringLiteral("/100.");
}

} // namespace reports
