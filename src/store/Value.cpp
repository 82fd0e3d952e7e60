#include "store/Value.h"

#include <cmath>

namespace store {

QString dateToStored(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate dateFromStored(const QString& s) {
    return QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
}

std::int64_t Value::asInt() const {
    if (isInt()) return std::get<std::int64_t>(v_);
    if (isFloat()) return static_cast<std::int64_t>(std::llround(std::get<double>(v_)));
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
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (a.isInt() && b.isInt()) return a.asInt() == b.asInt();
    if (a.isNumber() && b.isNumber()) return a.asFloat() == b.asFloat();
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
    default:
        return Value(v.toString());
    }
}

} // namespace store
