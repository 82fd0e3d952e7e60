// SPDX-License-Identifier: GPL-3.0-or-later
#include "declarations/RecordText.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <string_view>

namespace declarations::record {

QString floatText(double v) {
    // -0 and 0 are both written "0".
    if (v == 0) return QStringLiteral("0");
    char buf[64];
    // to_chars does not depend on the C locale, which a Qt program may have changed.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
    // The general form turns to an exponent below 0.0001; from 0.00001 up the file keeps the
    // plain form, written from the same rounded digits: 1.2345e-05 gives 0.000012345.
    if (text.ends_with("e-05")) {
        const bool negative = text.front() == '-';
        QString plain = QLatin1String(negative ? "-0.0000" : "0.0000");
        for (const char c : text.substr(negative ? 1 : 0, text.size() - (negative ? 5 : 4)))
            if (c != '.') plain += QLatin1Char(c);
        return plain;
    }
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

bool isPlainDecimal(const QString& text) {
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]*[1-9])?$"));
    return plain.match(text).hasMatch();
}

QString intText(std::int64_t v) {
    return QString::number(v);
}

QString receiptText(std::int64_t v) {
    const QString digits = QString::number(v < 0 ? -v : v).rightJustified(10, QLatin1Char('0'));
    return v < 0 ? QLatin1Char('-') + digits : digits;
}

// A file holds a date for each operation and party: four-digit years are written by hand,
// since Qt's formatter costs microseconds a date.
QString dateText(const QDate& d) {
    if (!d.isValid()) return {};
    if (d.year() < 1000 || d.year() > 9999) return d.toString(QStringLiteral("dd/MM/yyyy"));
    char text[10] = {'0', '0', '/', '0', '0', '/'};
    const auto put = [&text](int end, int value) {
        for (int at = end; value > 0; --at, value /= 10)
            text[at] = static_cast<char>('0' + value % 10);
    };
    put(1, d.day());
    put(4, d.month());
    put(9, d.year());
    return QString::fromLatin1(text, 10);
}

namespace {

void appendQuoted(QString& out, const QString& text) {
    out += QLatin1Char('\'');
    if (text.contains(QLatin1Char('\'')))
        out += QString(text).replace(QLatin1Char('\''), QLatin1String("''"));
    else
        out += text;
    out += QLatin1Char('\'');
}

} // namespace

QString quoted(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    appendQuoted(out, text);
    return out;
}

QString line(const QStringList& fields) {
    qsizetype size = 1;
    for (const QString& f : fields)
        size += f.size() + 3;
    QString out;
    out.reserve(size);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) out += QLatin1Char(',');
        appendQuoted(out, fields[i]);
    }
    out += QLatin1Char(';');
    return out;
}

bool parse(const QString& text, QStringList& fields) {
    fields.clear();
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        if (i >= n || text[i] != QLatin1Char('\'')) return false;
        ++i;
        QString field;
        while (true) {
            if (i >= n) return false;
            if (text[i] == QLatin1Char('\'')) {
                if (i + 1 < n && text[i + 1] == QLatin1Char('\'')) {
                    field += QLatin1Char('\'');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            field += text[i++];
        }
        fields << field;
        if (i >= n) return false;
        if (text[i] == QLatin1Char(';')) return i + 1 == n;
        if (text[i] != QLatin1Char(',')) return false;
        ++i;
    }
}

} // namespace declarations::record
