// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Field.h"

#include "store/EngineError.h"
#include "store/Formats.h"
#include "store/Table.h"

#include <cmath>
#include <limits>

namespace store {

namespace {

// The error carries the General code; only the message names the field.
EngineError fieldError(const QString& field, const QString& what) {
    return EngineError(QStringLiteral("Campo '%1': %2").arg(field, what));
}

// Every whole-number kind other than SmallInt, which includes AutoInc, gets the 32-bit range.
std::pair<std::int64_t, std::int64_t> rangeOf(FieldKind k) {
    if (k == FieldKind::SmallInt) return {-32768, 32767};
    return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
}

} // namespace

Field::Field(Table& table, int index, Role role, QString name, FieldKind kind, int size,
             QString displayFormat)
    : table_(table), index_(index), role_(role), name_(std::move(name)), kind_(kind), size_(size),
      displayFormat_(std::move(displayFormat)) {}

// Reads the column at this field's index from the table's current row.
Value Field::value() const {
    return table_.valueAt(index_);
}

// Null shows as empty text for every kind. The default branch covers the whole-number kinds, which
// share the float formatter whenever a display format is set.
QString Field::displayText(const Value& v) const {
    if (v.isNull()) return {};
    switch (kind_) {
    case FieldKind::Date:
        return formats::dateToText(v.asDate());
    case FieldKind::Float:
        return displayFormat_.isEmpty() ? formats::floatToText(v.asFloat())
                                        : formats::formatFloat(displayFormat_, v.asFloat());
    case FieldKind::Text:
        return v.asText();
    default:
        return displayFormat_.isEmpty() ? QString::number(v.asInt())
                                        : formats::formatFloat(displayFormat_, v.asInt());
    }
}

Value Field::coerce(const Value& v) const {
    if (v.isNull()) return v;
    try {
        switch (kind_) {
        case FieldKind::Text: {
            // A date put into a text field becomes its screen text.
            const QString text = v.isDate() ? formats::dateToText(v.asDate()) : v.asText();
            // An empty text is an empty column: required checks and "is null" must see it.
            if (text.isEmpty()) return {};
            // A size of zero or less means no limit. The length is counted in QString units, so
            // with size 5 the text "Madrid" is refused.
            if (size_ > 0 && text.size() > size_)
                throw fieldError(name_,
                                 QStringLiteral("el texto excede los %1 caracteres.").arg(size_));
            return Value(text);
        }
        case FieldKind::Float:
            // isNumber() takes both integers and floats. NaN and infinities are refused, and any
            // other number is widened to double.
            if (v.isNumber()) {
                if (!std::isfinite(v.asFloat()))
                    throw fieldError(name_, QStringLiteral("el valor no es un número finito."));
                return Value(v.asFloat());
            }
            if (v.isText()) {
                if (v.asText().trimmed().isEmpty()) return {};
                return Value(static_cast<double>(formats::toFloat(v.asText())));
            }
            // A value of any other type, such as a date, falls through to the generic error at the
            // end of the function.
            break;
        case FieldKind::Date:
            if (v.isDate()) return v;
            if (v.isText()) {
                if (v.asText().trimmed().isEmpty()) return {};
                return Value(formats::toDate(v.asText()));
            }
            break;
        default: {
            std::int64_t n = 0;
            if (v.isInt()) {
                n = v.asInt();
            } else if (v.isFloat()) {
                if (!std::isfinite(v.asFloat())) break;
                // llround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3. The
                // range check then applies to the rounded number.
                n = static_cast<std::int64_t>(std::llround(v.asFloat()));
            } else if (v.isText()) {
                if (v.asText().trimmed().isEmpty()) return {};
                n = formats::toInt(v.asText());
            } else {
                break;
            }
            const auto [lo, hi] = rangeOf(kind_);
            // For a SmallInt field, 40000 is refused here.
            if (n < lo || n > hi)
                throw fieldError(name_, QStringLiteral("el valor %1 está fuera de rango.").arg(n));
            return Value(n);
        }
        }
    } catch (const formats::ConversionError& e) {
        // Conversion failures from the formats functions are rethrown with the field's name added
        // to their message.
        throw fieldError(name_, e.message());
    }
    // Reached only through a break, meaning the value's type does not fit the field's kind.
    throw fieldError(name_, QStringLiteral("'%1' no es un valor válido.").arg(v.asText()));
}

// Converts the value to the field's kind without any size, range or finiteness check.
Value Field::coerceStored(const Value& v) const {
    if (v.isNull()) return v;
    switch (kind_) {
    case FieldKind::Text:
        return v.isText() ? v : Value(v.asText());
    case FieldKind::Float:
        return v.isFloat() ? v : Value(v.asFloat());
    case FieldKind::Date:
        return v.isDate() ? v : Value(v.asDate());
    default:
        return v.isInt() ? v : Value(v.asInt());
    }
}

// Lookups are refused. Calculated fields are stored without any edit state or handlers. Data
// fields need the table in edit or insert state, refuse AutoInc, and are validated before they are
// stored, so an Abort leaves the old value. afterFieldChange then runs before onChange.
void Field::setValue(const Value& v) {
    if (role_ == Role::Lookup) throw fieldError(name_, QStringLiteral("es de sólo lectura."));
    if (role_ == Role::Calculated) {
        table_.storeValue(index_, coerce(v));
        return;
    }
    if (!table_.isEditing())
        throw EngineError(QStringLiteral("La tabla %1 no está en modo de edición o inserción.")
                              .arg(table_.name()));
    if (kind_ == FieldKind::AutoInc)
        throw fieldError(name_, QStringLiteral("lo asigna el motor y no se puede modificar."));
    const Value converted = coerce(v);
    if (onValidate) onValidate(*this, converted);
    table_.storeValue(index_, converted);
    table_.afterFieldChange(*this);
    if (onChange) onChange(*this);
}

// Goes through coerce, so empty or blank text clears the field to null for every kind.
void Field::setText(const QString& text) {
    setValue(Value(text));
}

} // namespace store
