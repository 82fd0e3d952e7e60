// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Value.h"

#include <cmath>

namespace store {

// Every date of every row read or written passes here: the common four-digit years are done
// by hand, since Qt's format parser costs microseconds a date; any other text goes to Qt.
QString dateToStored(const QDate& d) {
    // Invalid dates and years outside 1000–9999 go to Qt's formatter, so the fixed ten-character
    // layout below is built only for four-digit years.
    if (!d.isValid() || d.year() < 1000 || d.year() > 9999)
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    char text[10];
    // Writes the low `digits` decimal digits of `value` right to left, zero-padded: month 3 at
    // offset 5 fills text[5] and text[6] with "03".
    const auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = static_cast<char>('0' + value % 10);
    };
    put(0, d.year(), 4);
    text[4] = '-';
    put(5, d.month(), 2);
    text[7] = '-';
    put(8, d.day(), 2);
    // The buffer has no terminator, so its length is passed explicitly.
    return QString::fromLatin1(text, 10);
}

QDate dateFromStored(const QString& s) {
    // Returns -1 on any non-digit, so a malformed field fails the checks below and the text goes
    // to Qt's parser instead.
    const auto digits = [&s](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = s[i].unicode();
            if (c < u'0' || c > u'9') return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    if (s.size() >= 10 && s[4] == u'-' && s[7] == u'-') {
        const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
        // A row stored as "2024-03-07T10:00" takes this path; characters after the tenth are
        // ignored.
        if (year >= 1000 && month >= 0 && day >= 0) return QDate(year, month, day);
    }
    return QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
}

std::int64_t Value::asInt() const {
    if (isInt()) return std::get<std::int64_t>(v_);
    // Rounds to nearest with halves away from zero: 2.5 gives 3, -2.5 gives -3.
    if (isFloat()) return static_cast<std::int64_t>(std::llround(std::get<double>(v_)));
    // Text that is not an integer yields 0, because Qt's conversion reports failure only through
    // an unused flag.
    if (isText()) return std::get<QString>(v_).trimmed().toLongLong();
    return 0;
}

double Value::asFloat() const {
    if (isFloat()) return std::get<double>(v_);
    if (isInt()) return static_cast<double>(std::get<std::int64_t>(v_));
    if (isText()) return std::get<QString>(v_).trimmed().toDouble();
    return 0.0;
}

QString Value::asText() const {
    if (isText()) return std::get<QString>(v_);
    if (isInt()) return QString::number(std::get<std::int64_t>(v_));
    // Seventeen significant digits let a double be read back to the same value.
    if (isFloat()) return QString::number(std::get<double>(v_), 'g', 17);
    if (isDate()) return dateToStored(std::get<QDate>(v_));
    return {};
}

QDate Value::asDate() const {
    if (isDate()) return std::get<QDate>(v_);
    if (isText()) return dateFromStored(std::get<QString>(v_));
    return {};
}

bool operator==(const Value& a, const Value& b) {
    // Null equals only null, never zero or empty text.
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (a.isInt() && b.isInt()) return a.asInt() == b.asInt();
    // Mixed int and float compare as doubles, so 1 equals 1.0.
    if (a.isNumber() && b.isNumber()) return a.asFloat() == b.asFloat();
    // A date against text compares the parsed dates, so "2024-03-07" equals that QDate.
    if (a.isDate() || b.isDate()) return a.asDate() == b.asDate();
    return a.asText() == b.asText();
}

QVariant Value::toVariant() const {
    if (isInt()) return QVariant::fromValue<qlonglong>(std::get<std::int64_t>(v_));
    if (isFloat()) return std::get<double>(v_);
    if (isText()) return std::get<QString>(v_);
    if (isDate()) return std::get<QDate>(v_);
    return {};
}

Value Value::fromVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return Value(static_cast<std::int64_t>(v.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(v.toDouble());
    case QMetaType::QDate:
        return Value(v.toDate());
    // Strings and every type not listed above are kept as their text.
    default:
        return Value(v.toString());
    }
}

} // namespace store
