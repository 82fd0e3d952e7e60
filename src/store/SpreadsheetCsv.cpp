// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SpreadsheetCsv.h"

#include <QList>

namespace store::spreadsheet {

// 1234.5 gives "1234.50", then "1234,50"; the 'f' format never groups thousands.
QString decimalComma(double v) {
    return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Quotes inside the field are doubled before it is wrapped, so a"b becomes "a""b".
QByteArray field(const QString& text) {
    QString t = text;
    if (t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('"')) ||
        t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r'))) {
        t.replace(QLatin1String("\""), QLatin1String("\"\""));
        t = QLatin1Char('"') + t + QLatin1Char('"');
    }
    return t.toUtf8();
}

QByteArray line(const QStringList& fields) {
    QList<QByteArray> out;
    for (const QString& f : fields)
        out << field(f);
    return out.join(';') + "\r\n";
}

} // namespace store::spreadsheet
