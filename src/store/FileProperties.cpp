// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/FileProperties.h"

#include "store/Connection.h"

#include <QFileInfo>
#include <QStringList>

namespace store {

namespace {

QString pragma(Connection& conn, const char* name) {
    Statement st(conn, QStringLiteral("PRAGMA main.%1").arg(QLatin1String(name)));
    return st.step() ? st.column(0).asText() : QString();
}

// The condition for one column; empty for a column the engine itself keeps right.
QString badValue(const ColumnDef& c) {
    // Null always passes; otherwise the value's storage type must be the one named.
    const QString q = quoteIdentifier(c.name);
    const auto typeOtherThan = [&q](const char* type) {
        return QStringLiteral("typeof(%1) NOT IN ('%2', 'null')").arg(q, QLatin1String(type));
    };
    switch (c.kind) {
    case FieldKind::Text:
        // With a size of 10, a stored text of 11 characters matches this condition and is
        // reported.
        return QStringLiteral("%1 OR length(%2) > %3").arg(typeOtherThan("text"), q).arg(c.size);
    case FieldKind::SmallInt:
        return QStringLiteral("%1 OR %2 NOT BETWEEN -32768 AND 32767")
            .arg(typeOtherThan("integer"), q);
    case FieldKind::Integer:
        return QStringLiteral("%1 OR %2 NOT BETWEEN -2147483648 AND 2147483647")
            .arg(typeOtherThan("integer"), q);
    case FieldKind::AutoInc:
        return {}; // the rowid itself
    case FieldKind::Float:
        // The literal 9e999 reads as infinity, so this catches both positive and negative
        // infinity.
        return QStringLiteral("%1 OR abs(%2) = 9e999").arg(typeOtherThan("real"), q);
    case FieldKind::Date:
        // date() rewrites a valid value to its YYYY-MM-DD form and returns NULL for text it cannot
        // read, such as 'abc'. IS NOT therefore flags every text that is not already exactly in
        // that form.
        return QStringLiteral("%1 OR date(%2) IS NOT %2").arg(typeOtherThan("text"), q);
    }
    return {};
}

} // namespace

// The checks run in this order and only the first problem found is reported; empty text means the
// file passed them all.
QString fileSettingsProblem(Connection& conn, const QString& path) {
    const QString encoding = pragma(conn, "encoding");
    if (encoding != QLatin1String("UTF-8"))
        return QStringLiteral("guarda el texto en %1, no en UTF-8.").arg(encoding);
    const QString journal = pragma(conn, "journal_mode");
    // Compared without regard to case, and shown upper-cased in the message.
    if (journal.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("usa el diario %1 en lugar del diario de reversión.")
            .arg(journal.toUpper());
    const qint64 pageSize = pragma(conn, "page_size").toLongLong();
    if (pageSize != kTablePageSize)
        return QStringLiteral("tiene páginas de %1 bytes, no de %2.")
            .arg(pageSize)
            .arg(kTablePageSize);
    if (pragma(conn, "auto_vacuum") != QLatin1String("0"))
        return QStringLiteral("tiene activada la compactación automática.");
    const qint64 pages = pragma(conn, "page_count").toLongLong();
    const qint64 size = QFileInfo(path).size();
    // The file must be exactly pages × page size bytes long, so trailing bytes and a truncated
    // file both show up here.
    if (size != pages * pageSize)
        return QStringLiteral("mide %1 bytes, pero sus %2 páginas ocupan %3.")
            .arg(size)
            .arg(pages)
            .arg(pages * pageSize);
    return {};
}

QString badRowCondition(const TableDef& def) {
    QStringList terms;
    for (const ColumnDef& c : def.columns)
        if (const QString bad = badValue(c); !bad.isEmpty())
            terms << QLatin1Char('(') + bad + QLatin1Char(')');
    // Each condition is put in parentheses before the terms are joined with OR. When no column has
    // a check, the result is "0", so a WHERE clause built from it selects no row.
    return terms.isEmpty() ? QStringLiteral("0") : terms.join(QStringLiteral(" OR "));
}

QString rowValuesProblem(Connection& conn, const TableDef& def) {
    QStringList which;
    for (const ColumnDef& c : def.columns)
        if (const QString bad = badValue(c); !bad.isEmpty())
            which << QStringLiteral("WHEN %1 THEN %2").arg(bad, quoteLiteral(c.name));
    if (which.isEmpty()) return {};
    // The WHERE clause keeps only rows that have a bad value. The CASE names the first such column
    // in catalogue order, and LIMIT 1 reports only the first offending row.
    Statement st(conn, QStringLiteral("SELECT rowid, CASE %1 END FROM main.%2 WHERE %3 LIMIT 1")
                           .arg(which.join(QLatin1Char(' ')), quoteIdentifier(def.name),
                                badRowCondition(def)));
    // No row means every value fits its column.
    if (!st.step()) return {};
    return QStringLiteral("el registro %1 tiene en el campo %2 un valor que ese campo no admite.")
        .arg(st.columnInt(0))
        .arg(st.column(1).asText());
}

} // namespace store
