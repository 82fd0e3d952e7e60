// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/TypedValue.h"

#include "ports/Dialogs.h"
#include "store/Field.h"
#include "store/Formats.h"

namespace common {

namespace {

bool convertsToFloat(const QString& text) {
    try {
        // Only a ConversionError means the text does not convert; any other exception passes to
        // the caller.
        store::formats::toFloat(text);
        return true;
    } catch (const store::formats::ConversionError&) {
        return false;
    }
}

// The text as the clerk most likely meant it, with the point as decimal mark: "1.000,50" and
// "1000,50" become "1000.50".
QString withDecimalPoint(const QString& text) {
    QString fixed = text;
    fixed.remove(store::formats::settings().thousandsSeparator);
    if (fixed.contains(QLatin1Char(','))) {
        fixed.remove(QLatin1Char('.'));
        fixed.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    // With a space as thousands separator, "1.000,50" loses its point and its comma becomes a
    // point, giving "1000.50"; when nothing changed or the result still fails to convert, the
    // sample "1000.50" is shown instead, so the hint always carries a figure.
    return fixed != text && convertsToFloat(fixed) ? fixed : QStringLiteral("1000.50");
}

bool isMoney(const store::Field& field) {
    // Amounts are told apart from other numbers by a dollar sign in the display format.
    return field.displayFormat().contains(QLatin1Char('$'));
}

} // namespace

QString editText(const store::Field& field) {
    const store::ColumnDef* column = field.column();
    const bool number =
        field.kind() != store::FieldKind::Text && field.kind() != store::FieldKind::Date;
    // Text, dates, null values, fields without a column or an edit format, and edit formats with a
    // ';' section all show their display text.
    if (!number || !column || column->editFormat.isEmpty() || field.isNull() ||
        column->editFormat.contains(QLatin1Char(';')))
        return field.displayText();
    // Every other number, integers included, is read as a float and laid out by the edit format.
    return store::formats::formatFloat(column->editFormat, field.asFloat());
}

QString valueText(const store::Field& field, const QString& text) {
    if (field.kind() == store::FieldKind::Text || field.kind() == store::FieldKind::Date)
        return text;
    // Only numbers are trimmed and lose their thousands separators.
    QString plain = text.trimmed();
    plain.remove(store::formats::settings().thousandsSeparator);
    return plain;
}

QString typedValueProblem(const store::Field& field, const QString& caption, const QString& typed) {
    // Blank or whitespace-only input reports no problem.
    if (typed.trimmed().isEmpty()) return {};
    const QString text = valueText(field, typed);
    // Quotes what the clerk typed, not the cleaned text that was converted.
    const QString quoted = QStringLiteral("%1: \"%2\" ").arg(caption, typed);
    try {
        switch (field.kind()) {
        case store::FieldKind::Text:
            return {};
        case store::FieldKind::Float:
            store::formats::toFloat(text);
            return {};
        case store::FieldKind::Date:
            store::formats::toDate(text);
            return {};
        // The remaining kinds, such as SmallInt, Integer and AutoInc, are read as integers.
        default:
            store::formats::toInt(text);
            return {};
        }
    } catch (const store::formats::ConversionError&) {
    }
    // Reached only after a conversion failed; Text returned above, so the default here means an
    // integer kind.
    switch (field.kind()) {
    case store::FieldKind::Float:
        return quoted +
               (isMoney(field) ? QStringLiteral("no es un importe")
                               : QStringLiteral("no es un número")) +
               QStringLiteral("; use el punto como separador decimal (%1).")
                   .arg(withDecimalPoint(typed));
    case store::FieldKind::Date:
        return quoted + QStringLiteral("no es una fecha; escríbala como dd/mm/aaaa (31/12/2026).");
    default:
        return quoted + QStringLiteral("no es un número entero; escriba sólo cifras.");
    }
}

bool refuseTypedValue(ports::Dialogs& dialogs, const store::Field& field, const QString& caption,
                      const QString& text) {
    const QString problem = typedValueProblem(field, caption, text);
    if (problem.isEmpty()) return false;
    dialogs.message(QStringLiteral("Atención"), problem, ports::Dialogs::Buttons::Ok);
    return true;
}

QString captionOf(const QString& labelText) {
    QString caption = labelText;
    // Every '&' is removed, a doubled literal one included.
    caption.remove(QLatin1Char('&'));
    caption = caption.trimmed();
    // Example: "&Fecha : :" becomes "Fecha : :", then "Fecha :", then "Fecha".
    while (caption.endsWith(QLatin1Char(':')))
        caption = caption.chopped(1).trimmed();
    return caption;
}

} // namespace common
