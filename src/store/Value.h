// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <variant>

namespace store {

// One cell of a row: empty (null), a whole number, a float, a text or a date.
class Value {
public:
    Value() = default;
    Value(std::int64_t v) : v_(v) {}
    Value(int v) : v_(std::int64_t{v}) {}
    Value(double v) : v_(v) {}
    Value(long double v) : v_(static_cast<double>(v)) {}
    Value(const QString& v) : v_(v) {}
    Value(const char* v) : v_(QString::fromUtf8(v)) {}
    Value(const QDate& v) {
        if (v.isValid()) v_ = v;
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isInt() const { return std::holds_alternative<std::int64_t>(v_); }
    bool isFloat() const { return std::holds_alternative<double>(v_); }
    bool isText() const { return std::holds_alternative<QString>(v_); }
    bool isDate() const { return std::holds_alternative<QDate>(v_); }
    bool isNumber() const { return isInt() || isFloat(); }

    // Conversions are lenient where the meaning is plain (an int read as a float, a stored
    // ISO date read as a date); null reads as 0, "" or an invalid date.
    std::int64_t asInt() const;
    double asFloat() const;
    QString asText() const;
    QDate asDate() const;

    // Equality as SQL would see it for keys: numbers compare by value, null equals null.
    friend bool operator==(const Value& a, const Value& b);

    QVariant toVariant() const;
    static Value fromVariant(const QVariant& v);

private:
    std::variant<std::monostate, std::int64_t, double, QString, QDate> v_;
};

// The stored form of a date in the table files: ISO "yyyy-MM-dd", so that dates sort and
// compare as text in SQL and outside tools read them plainly.
QString dateToStored(const QDate& d);
QDate dateFromStored(const QString& s);

} // namespace store
