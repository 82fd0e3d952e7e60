// SPDX-License-Identifier: GPL-3.0-or-later
#include "admin/OperationInput.h"

#include "admin/AdminModule.h"

#include <QDir>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace admin {

// Each option pairs with the TOperaciones_temp field typeInto fills; the date comes before the
// activity, whose refusal message reads Fecha_operacion.
const Input kInputs[9] = {{"--fecha", "Fecha_operacion"},
                          {"--actividad", "Codigo_actividad"},
                          {"--tipo", "Tipo_automotor"},
                          {"--anio-fabricacion", "Anio_fabricacion"},
                          {"--marca-modelo", "Cod_marca_modelo"},
                          {"--peso", "Peso"},
                          {"--importe", "Base_imponible"},
                          {"--porcentaje", "Porcentaje_transferencia"},
                          {"--minimo", "Minimo"}};

// Keeps every box as a caption/text object in shown and its text in last, and answers Ok whatever
// the buttons, so a rule's question goes on as accepted.
RecordingDialogs::Answer RecordingDialogs::message(const QString& caption, const QString& text,
                                                   Buttons) {
    shown.append(QJsonObject{{"titulo", caption}, {"texto", text}});
    last = text;
    return Answer::Ok;
}

// Errors go through message, so typeInto can repeat them from last.
void RecordingDialogs::error(const QString& text) {
    message(QStringLiteral("Error"), text, Buttons::Ok);
}

void RecordingDialogs::notice(ports::Notice which) {
    // The one notice an operation's entry can meet is told in its words.
    const QString text = which == ports::Notice::MParte_Repetida
                             ? QStringLiteral("No es Posible Incorporar Nuevamente a este "
                                              "Integrante como Parte")
                             : QString::fromLatin1(ports::noticeName(which));
    message(QStringLiteral("VREL - Atención"), text, Buttons::Ok);
}

// Needs an exact dd/MM/yyyy real day: "29/02/2023" is invalid and becomes a UsageError quoting the
// text.
QDate parseDate(const QString& text) {
    const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) throw UsageError("fecha inválida: " + text.toStdString());
    return d;
}

OperationModule::OperationModule(const Arguments& a)
    : clock(a.option(QStringLiteral("--hoy")) ? parseDate(*a.option(QStringLiteral("--hoy")))
                                              : QDate::currentDate()) {
    // Members are built in declaration order, so configDir and dialogs exist before the module
    // opens; the fixed clock is set once it has opened.
    dm = openDataModule(a.dir(), configDir, dialogs, dialogs.last);
    dm->setClock(clock);
}

void typeInto(store::TDModulo& dm, RecordingDialogs& dialogs, const char* field,
              const QString& text) {
    // With two boxes before and three after an Abort, the refusal repeats the rule's own text;
    // with no new box it names the rejected value.
    const qsizetype before = dialogs.shown.size();
    try {
        dm.TOperaciones_temp->field(QLatin1String(field)).setText(text);
    } catch (const store::Abort&) {
        throw Refused(dialogs.shown.size() > before ? dialogs.last
                                                    : QStringLiteral("Valor rechazado: ") + text);
    } catch (const store::EngineError& e) {
        throw Refused(e.message());
    }
}

// Fields missing from the table, or not Float or Integer, pass unchecked.
void checkWithinFormat(const store::TableDef& table, const char* field, const QString& text) {
    const store::ColumnDef* column = table.column(QLatin1String(field));
    if (!column ||
        (column->kind != store::FieldKind::Float && column->kind != store::FieldKind::Integer))
        return;
    const QString format =
        column->editFormat.isEmpty() ? column->displayFormat : column->editFormat;
    // Counts '#' and '0' as whole places before the first point and as decimals after it; commas
    // count for nothing. "##,###,###,##0.00" gives 11 and 2.
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    int whole = 0, decimals = 0;
    for (qsizetype i = 0; i < format.size(); ++i)
        if (format[i] == QLatin1Char('#') || format[i] == QLatin1Char('0'))
            ++(point >= 0 && i > point ? decimals : whole);
    if (whole == 0) return;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // The largest value the field shows: 10^whole less one unit of its last place.
    long double largest = std::pow(10.0L, whole) - std::pow(10.0L, -decimals);
    // For that format the bound is 99999999999.99; Integer columns are also capped at 2147483647,
    // the largest 32-bit signed value.
    if (column->kind == store::FieldKind::Integer) largest = std::min(largest, 2147483647.0L);
    // Unreadable, infinite, NaN, negative or over-bound values are refused, with the bound printed
    // to the field's decimals.
    if (!ok || !std::isfinite(value) || value < 0 || value > largest)
        throw Refused(QStringLiteral("El valor %1 no cabe en el campo %2: debe estar entre 0 y "
                                     "%3.")
                          .arg(text, QLatin1String(field),
                               QString::number(static_cast<double>(largest), 'f', decimals)));
}

// Reads the row's lookup fields, not the code, so it means something only after typeInto has typed
// that code; a null lookup is a code that matched nothing.
void checkOffered(const store::TDModulo& dm, const char* field, const QString& code) {
    const store::Table& op = *dm.TOperaciones_temp;
    const QLatin1String name(field);
    // An empty activity code is refused too, while an empty type or brand/model passes.
    if (name == QLatin1String("Codigo_actividad") &&
        op.field(QStringLiteral("Actividad_look")).isNull())
        throw Refused(QStringLiteral("La actividad %1 no está vigente al %2.")
                          .arg(code, op.field(QStringLiteral("Fecha_operacion"))
                                         .asDate()
                                         .toString(QStringLiteral("dd/MM/yyyy"))));
    if (name == QLatin1String("Tipo_automotor") && !code.isEmpty() &&
        op.field(QStringLiteral("TipoAutolook")).isNull())
        throw Refused(QStringLiteral("El tipo de automotor %1 no existe.").arg(code));
    if (name == QLatin1String("Cod_marca_modelo") && !code.isEmpty() &&
        op.field(QStringLiteral("CodMarcaModLook")).isNull())
        throw Refused(QStringLiteral("La marca/modelo %1 no existe.").arg(code));
}

} // namespace admin
