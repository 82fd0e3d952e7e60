#include "declarations/RecordText.h"

#include <charconv>
#include <cmath>

namespace declarations::record {

QString floatText(double v) {
    // -0 and 0 are both written "0".
    if (v == 0) return QStringLiteral("0");
    char buf[64];
    // to_chars does not depend on the C locale, which a Qt program may have changed.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return QString::fromLatin1(buf, static_cast<qsizetype>(r.ptr - buf));
}

QString intText(std::int64_t v) {
    return QString::number(v);
}

QString receiptText(std::int64_t v) {
    const QString digits = QString::number(v < 0 ? -v : v).rightJustified(10, QLatin1Char('0'));
    return v < 0 ? QLatin1Char('-') + digits : digits;
}

QString dateText(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString quoted(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString line(const QStringList& fields) {
    QStringList parts;
    parts.reserve(fields.size());
    for (const QString& f : fields)
        parts << quoted(f);
    return parts.join(QLatin1Char(',')) + QLatin1Char(';');
}

bool parse(const QString& text, QStringList& fields) {
    fields.clear();
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        if (i >= n || text[i] != QLatin1Char('\'')) return false;
        ++i;
        QString field;
        while (true) {
            if (i >= n) return false;
            if (text[i] == QLatin1Char('\'')) {
                if (i + 1 < n && text[i + 1] == QLatin1Char('\'')) {
                    field += QLatin1Char('\'');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            field += text[i++];
        }
        fields << field;
        if (i >= n) return false;
        if (text[i] == QLatin1Char(';')) return i + 1 == n;
        if (text[i] != QLatin1Char(',')) return false;
        ++i;
    }
}

} // namespace declarations::record
