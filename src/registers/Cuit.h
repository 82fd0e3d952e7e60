// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace registers {

// The check-digit rule of the CUIT, shared by the agent and the withheld parties. An empty
// text passes (nothing was typed yet); otherwise the text, read as a whole number without
// leading zeros, must have exactly eleven digits and the last must be the check digit of
// the first ten.
bool cuitValido(const QString& text);

// The check digit of ten digits: weights 5432765432, 11 minus the sum modulo 11, where 10
// and 11 become 0.
int cuitCheckDigit(const QString& tenDigits);

// The text of a stored row that must pass the rule: the agent's `Cuit`, and a withheld
// party's `Cuit_doc` when its `Tipo_doc` is "C". `column` reads a column of the row. Nothing
// for the other tables and for the other document types.
std::optional<QString> cuitOfRow(const QString& table,
                                 const std::function<QString(const QString&)>& column);

} // namespace registers
