// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace ports {
class Dialogs;
}
namespace store {
class Field;
}

namespace common {

// What a field shows while it is being typed into: its edit format where it has one (an amount
// as "10 000.00"), else its display text. Always a text the field reads back.
QString editText(const store::Field& field);

// The typed text as the field converts it: a number typed with the grouping its edit format
// shows ("100 000.01") loses the thousands separators; any other text stays as typed.
QString valueText(const store::Field& field, const QString& text);

// Empty when `text` converts to a value of the field's kind. Otherwise the sentence that tells
// the clerk so, naming the field by `caption` (the label on screen) and saying what is expected:
// «Importe Operación: "1000,50" no es un importe; use el punto como separador decimal
// (1000.50).»
QString typedValueProblem(const store::Field& field, const QString& caption, const QString& text);

// Tells the clerk, in a message box, when `text` is not a value of the field; true when told.
bool refuseTypedValue(ports::Dialogs& dialogs, const store::Field& field, const QString& caption,
                      const QString& text);

// A label's text as a name: without its accelerator mark and its trailing colon.
QString captionOf(const QString& labelText);

} // namespace common
