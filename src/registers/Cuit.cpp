// SPDX-License-Identifier: GPL-3.0-or-later
#include "registers/Cuit.h"

#include <algorithm>

namespace registers {

int cuitCheckDigit(const QString& tenDigits) {
    static constexpr int kWeights[10] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    // A shorter text counts its missing digits as 0 rather than reading past its end.
    for (int i = 0; i < 10 && i < tenDigits.size(); ++i)
        sum += tenDigits[i].digitValue() * kWeights[i];
    const int check = 11 - sum % 11;
    return check >= 10 ? 0 : check;
}

bool cuitValido(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return true;
    // Anything but decimal digits is not a number at all, so it cannot be a CUIT.
    if (!std::all_of(trimmed.begin(), trimmed.end(),
                     [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return false;
    qsizetype start = 0;
    while (start < trimmed.size() - 1 && trimmed[start] == QLatin1Char('0'))
        ++start;
    const QString digits = trimmed.mid(start);
    if (digits.size() != 11) return false;
    return cuitCheckDigit(digits.left(10)) == digits[10].digitValue();
}

std::optional<QString> cuitOfRow(const QString& table,
                                 const std::function<QString(const QString&)>& column) {
    if (table == QLatin1String("TAgentes")) return column(QStringLiteral("Cuit"));
    if (table == QLatin1String("TRetenidos") &&
        column(QStringLiteral("Tipo_doc")) == QLatin1String("C"))
        return column(QStringLiteral("Cuit_doc"));
    return std::nullopt;
}

} // namespace registers
