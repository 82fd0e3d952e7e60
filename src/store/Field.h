// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Catalog.h"
#include "store/Value.h"

#include <functional>

namespace store {

class Table;

// One field of a table's current row: a stored column, a lookup or a calculated field.
class Field {
public:
    enum class Role { Data, Lookup, Calculated };

    Field(Table& table, int index, Role role, QString name, FieldKind kind, int size,
          QString displayFormat);

    const QString& name() const { return name_; }
    FieldKind kind() const { return kind_; }
    int size() const { return size_; }
    Role role() const { return role_; }
    bool isReadOnly() const { return role_ != Role::Data || kind_ == FieldKind::AutoInc; }
    const ColumnDef* column() const { return column_; }
    Table& table() const { return table_; }

    Value value() const;
    bool isNull() const { return value().isNull(); }
    QString asText() const { return value().asText(); }
    std::int64_t asInt() const { return value().asInt(); }
    double asFloat() const { return value().asFloat(); }
    QDate asDate() const { return value().asDate(); }
    // The value as the screens show it: display format for numbers, dd/mm/yyyy for dates.
    QString displayText() const { return displayText(value()); }
    // Any value of this field's kind as the screens show it.
    QString displayText(const Value& v) const;

    // Converts and checks the value against the field's kind, runs the validate handler
    // (which may throw Abort: the field keeps its old value), stores it, then runs the
    // change handler. The table must be in edit or insert state.
    void setValue(const Value& v);
    // Typed text, converted with the process-wide formats.
    void setText(const QString& text);
    void clear() { setValue(Value()); }

    std::function<void(Field&, const Value& newValue)> onValidate;
    std::function<void(Field&)> onChange;

    void setColumn(const ColumnDef* c) { column_ = c; }
    const QString& displayFormat() const { return displayFormat_; }

    // Converts v to this field's kind or throws EngineError naming the field.
    Value coerce(const Value& v) const;
    // Reads a value as the file stores it (dates as ISO text, floats that hold whole numbers).
    Value coerceStored(const Value& v) const;
    int index() const { return index_; }

private:
    Table& table_;
    int index_;
    Role role_;
    QString name_;
    FieldKind kind_;
    int size_;
    QString displayFormat_;
    const ColumnDef* column_ = nullptr;
};

} // namespace store
