// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Text for a spreadsheet in Spanish: UTF-8 with its mark, ";" between fields, "," as the
// decimal mark, lines ended as the office's spreadsheets end them.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace store::spreadsheet {

// The UTF-8 mark that tells a spreadsheet the file's encoding.
inline constexpr const char* kMark = "\xEF\xBB\xBF";

// Two decimals with "," as their mark and no grouping.
QString decimalComma(double v);
// A field, quoted when it holds a ";", a quote or a line break.
QByteArray field(const QString& text);
// The fields joined by ";", ended by "\r\n".
QByteArray line(const QStringList& fields);

} // namespace store::spreadsheet
