// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>

// The texts of values in the declaration export file and the syntax of its records.
namespace declarations::record {

// A float in its shortest general form with at most 15 significant digits: "." as decimal
// point, no grouping, no trailing zeros, no point for whole values (12.299999999999999 gives
// "12.3", 100 gives "100"), and no exponent from 0.00001 up to 1e15 ("0.000012345"). Smaller
// and larger magnitudes, which no amount reaches, take an exponent ("1e-06", "1e+15").
QString floatText(double v);
// A number written without exponent, grouping, leading or trailing zeros ("-12.5", "0.00003").
bool isPlainDecimal(const QString& text);
// Decimal digits with a leading "-" when negative.
QString intText(std::int64_t v);
// The receipt number's display form: ten digits, zero-filled.
QString receiptText(std::int64_t v);
// "dd/mm/yyyy"; empty for an invalid date.
QString dateText(const QDate& d);

// 'text' with every single quote doubled.
QString quoted(const QString& text);
// The fields quoted, joined by ",", ended by ";" (no line ending).
QString line(const QStringList& fields);

// Splits a record line back into its fields; false when the line is not a well-formed record.
bool parse(const QString& line, QStringList& fields);

} // namespace declarations::record
