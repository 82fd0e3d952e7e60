// SPDX-License-Identifier: GPL-3.0-or-later
#include "declarations/PassCode.h"

#include "declarations/RecordText.h"

namespace declarations {

namespace {

// The number a text writes: an optional "-" and decimal digits, nothing else.
std::int64_t number(const QString& text, const QString& what) {
    // Only the digit check uses the text without its leading "-". toLongLong below reads the whole
    // text, sign included, so "-12" passes the check and gives -12.
    const QString digits = text.startsWith(QLatin1Char('-')) ? text.mid(1) : text;
    bool ok = !digits.isEmpty();
    for (const QChar c : digits)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // The empty text and a lone "-" fail because digits is then empty. More than 18 digits is
    // refused, so any accepted value fits in an int64.
    if (!ok || digits.size() > 18)
        throw ConversionError(QStringLiteral("%1 \"%2\" no es un número válido.").arg(what, text));
    return text.toLongLong();
}

constexpr int kOffsets[5] = {3, 17, 9, 15, 12};

} // namespace

QString mapPair(const QString& pair) {
    const QString what = QStringLiteral("El par");
    // Pairs are converted only when they fall outside "33".."80"; one inside that range is
    // returned unchanged, whatever it holds. For example, "95" gives "76", "12" gives "60" and
    // "50" stays "50".
    if (pair.compare(QLatin1String("80")) > 0) return QString::number(number(pair, what) - 19);
    if (pair.compare(QLatin1String("33")) < 0) return QString::number(number(pair, what) + 48);
    return pair;
}

// The intermediate number is the CUIT's first ten digits plus 100 times each of the withheld
// total, the subject total and the period read as one number. The period for anio 2023 and
// anticipo 5 is "20235", adding 2023500.
QString passCode(const CodeInputs& in) {
    const long double c =
        static_cast<long double>(number(in.agentCuit.left(10), QStringLiteral("El CUIT")));
    const long double p =
        static_cast<long double>(number(QString::number(in.anio) + QString::number(in.anticipo),
                                        QStringLiteral("El período"))) *
        100.0L;
    const long double s = static_cast<long double>(in.totalSujetoRetencion) * 100.0L + p;
    // The sum is kept in long double and only narrowed to double at the end, where floatText needs
    // it.
    const double e =
        static_cast<double>(static_cast<long double>(in.totalRetenido) * 100.0L + s + c);
    // The first ten characters of the float text are cut into five two-character pairs, and each
    // pair is mapped separately.
    const QString t = record::floatText(e).left(10);
    QString code;
    for (int i = 0; i < 10; i += 2)
        code += mapPair(t.mid(i, 2));
    return code;
}

QString checkCode(const QString& passCode) {
    QString code;
    for (int k = 0; k < 5; ++k) {
        const std::int64_t pair =
            number(passCode.mid(2 * k, 2), QStringLiteral("El par del código de pase"));
        // Each character's code is the pair's number plus its offset. For example, pair "50" with
        // offset 3 gives 53, the character "5".
        code += QChar(static_cast<char16_t>(pair + kOffsets[k]));
    }
    return code;
}

// For example, disk 1 and pass code "1234567890" give "11234567890.dra".
QString exportFileName(int disk, const QString& passCode) {
    return QString::number(disk) + passCode + QStringLiteral(".dra");
}

} // namespace declarations
