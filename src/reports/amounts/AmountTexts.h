// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

// The money amount of receipts and sworn declarations in figures and in Spanish words. No
// state, no tables: the same texts for every caller.
namespace reports {

// The amount with exactly two decimals, "." as decimal point, no grouping, "-" in front when
// negative ("1234.50", "-7.00"). A third decimal of 5 or more rounds the cents up.
QString Importe_a_Texto(double amount);

// The whole number in upper-case words with the blanks the composition leaves ("CIENTO
// VEINTICINCO" has two). Millions counts above 999 are worded like the thousands
// (" MIL  MILLONES " for 1 000 000 000), so every 32-bit value has its words.
QString Numero_en_Letras(std::int32_t n);

// One group of three digits, 1 to 999, in words; empty outside that range.
QString Centenas_en_Letras(int n);

// The text after "Son Pesos :": the whole part in words, capitalised, then " con ", the cents
// (sign kept, "5" not "05") and "/100." ("Doce con 5/100."). The whole part is truncated and
// the cents rounded on their own, so 0.995 gives "Cero con 100/100.". Whole parts up to
// 999 999 999 999 are worded; beyond that the whole part is written in figures.
QString Monto_en_Letras(double amount);

} // namespace reports
