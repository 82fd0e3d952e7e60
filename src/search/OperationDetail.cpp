// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/OperationDetail.h"

#include "store/EngineError.h"
#include "store/Field.h"
#include "store/Query.h"
#include "store/TDModulo.h"

namespace search {

using store::Value;

namespace {

// With code "01" and text "AUTOMOTORES" this gives "01 - AUTOMOTORES". With only one of the two,
// that one comes back alone; with neither, the result is empty.
QString codeAndText(const QString& code, const QString& text) {
    if (code.isEmpty()) return text;
    return text.isEmpty() ? code : code + QStringLiteral(" - ") + text;
}

// The description a reference statement gives for a code; empty when it has none.
QString described(store::Query& statement, const Value& code) {
    // A null or blank code returns empty without touching the statement.
    if (code.isNull() || code.asText().trimmed().isEmpty()) return {};
    // The statement is shared through dm.statements and stays open after each call, so it is
    // closed before its parameter is bound again.
    statement.close();
    statement.setParam(0, code);
    statement.open();
    return statement.isEmpty() ? QString() : statement.value(0).asText().trimmed();
}

// A 2019 month-3 declaration with Rectificativa 0 and Presentada "S" gives "Declaración Jurada
// 03/2019 - Rectificativa 0 - Presentada". Any Presentada other than "S" reads "No presentada",
// and a null Rectificativa adds nothing.
QString declarationText(store::TDModulo& dm, const Value& agent, const Period& p) {
    store::Query q(dm.database(),
                   QStringLiteral("SELECT d.Rectificativa, d.Presentada FROM TDecl_juradas d "
                                  "WHERE d.Agente_id = :agente AND d.Anio = :anio AND "
                                  "d.Anticipo = :mes"));
    q.setParam(QStringLiteral("agente"), agent);
    q.setParam(QStringLiteral("anio"), Value(p.year));
    q.setParam(QStringLiteral("mes"), Value(p.month));
    q.open();
    QString text = QStringLiteral("Declaración Jurada ") + periodText(p);
    if (q.isEmpty()) return text + QStringLiteral(" (no se encuentra en las declaraciones)");
    if (!q.value(0).isNull()) text += QStringLiteral(" - Rectificativa %1").arg(q.value(0).asInt());
    text += q.value(1).asText() == QLatin1String("S") ? QStringLiteral(" - Presentada")
                                                      : QStringLiteral(" - No presentada");
    return text;
}

} // namespace

// Keys are stored in lower case, so any case of a column name finds its value.
QString OperationDetail::text(const QString& column) const {
    const auto it = shown.find(column.toLower());
    return it == shown.end() ? QString() : it->second;
}

// The agent comes from the current row of TAgentes. Because the query filters on both id and
// agent, another agent's operation throws the same error as a missing one.
OperationDetail readOperation(store::TDModulo& dm, std::int64_t id) {
    const Value agent = dm.TAgentes->field(QStringLiteral("Agente_id")).value();
    store::Query op(dm.database(),
                    QStringLiteral("SELECT o.* FROM TOperaciones o WHERE "
                                   "o.Operacion_id = :id AND o.Agente_id = :agente"));
    op.setParam(QStringLiteral("id"), Value(id));
    op.setParam(QStringLiteral("agente"), agent);
    op.open();
    if (op.isEmpty())
        throw store::EngineError(
            QStringLiteral("La operación %1 no es del agente o no existe.").arg(id));

    OperationDetail d;
    d.id = id;
    const store::Table& operations = *dm.TOperaciones;
    // Each column of o.* is shown with the format of the TOperaciones field of the same name, or
    // as plain text when the table has no such field.
    for (int i = 0; i < op.fieldCount(); ++i) {
        const store::Field* f = operations.findField(op.fieldName(i));
        const Value v = op.value(i);
        d.shown[op.fieldName(i).toLower()] = f ? f->displayText(v) : v.asText();
    }
    // The stored column has no format of its own; the entry screen shows it as an amount.
    const store::Field& money = operations.field(QStringLiteral("Total_impuesto_retenido"));
    // The money format of Total_impuesto_retenido replaces the entry that the loop gave this
    // column.
    d.shown[QStringLiteral("impuesto_x_avaluo")] =
        money.displayText(op.value(QStringLiteral("Impuesto_x_avaluo")));
    const Value year = op.value(QStringLiteral("Anio"));
    const Value month = op.value(QStringLiteral("Anticipo"));
    // A period exists only when both year and month are stored.
    if (!year.isNull() && !month.isNull())
        d.period = Period{static_cast<int>(year.asInt()), static_cast<int>(month.asInt())};
    // Any Anulado value other than "N" counts as annulled, and annulled wins over declared.
    const bool annulled = op.value(QStringLiteral("Anulado")).asText() != QLatin1String("N");
    d.state = annulled ? State::Annulled : (d.period ? State::Declared : State::Pending);
    if (d.period) d.declaration = declarationText(dm, agent, *d.period);

    // The lookup goes through d.text, which lowers the name, so the mixed-case column name still
    // matches.
    const QString act = d.text(QStringLiteral("Codigo_actividad"));
    QString actText = d.text(QStringLiteral("Desc_actividad")).trimmed();
    if (actText.isEmpty() && !act.isEmpty()) {
        // Operations entered before the act's description was kept with them.
        store::Query q(dm.database(),
                       QStringLiteral("SELECT a.Descripcion FROM TActividades a WHERE "
                                      "a.Codigo_actividad = :codigo ORDER BY a.Periodo_desde DESC "
                                      "LIMIT 1"));
        // When there are several descriptions, the one with the latest Periodo_desde is used.
        q.setParam(QStringLiteral("codigo"), Value(act));
        q.open();
        if (!q.isEmpty()) actText = q.value(0).asText().trimmed();
    }
    d.act = codeAndText(act, actText);
    store::Statements& st = dm.statements;
    const Value type = op.value(QStringLiteral("Tipo_automotor"));
    d.vehicleType = codeAndText(type.isNull() ? QString() : type.asText().trimmed(),
                                described(st.QDesc_tipo_automotor, type));
    const Value model = op.value(QStringLiteral("Cod_marca_modelo"));
    d.brandModel = described(st.QDescript_mar_modelo, model);
    // An unknown brand and model code is shown as the trimmed code itself.
    if (d.brandModel.isEmpty() && !model.isNull()) d.brandModel = model.asText().trimmed();

    store::Query parties(
        dm.database(),
        QStringLiteral("SELECT r.Razon_social, r.Tipo_doc, r.Cuit_doc, r.Domicilio, r.Localidad, "
                       "r.Provincia, r.Cp, i.Impuesto_x_parte, i.Total_Impuesto_x_parte FROM "
                       "TIntervinientes i JOIN TRetenidos r ON r.Retenido_id = i.Retenido_id "
                       "WHERE i.Operacion_id = :id ORDER BY i.rowid"));
    parties.setParam(QStringLiteral("id"), Value(id));
    // The parties come in the rowid order of TIntervinientes. A null postcode becomes empty text,
    // and both shares use the same money format as the operation's totals.
    for (parties.open(); !parties.eof(); parties.next()) {
        PartyShare p;
        p.name = parties.value(0).asText();
        p.docType = parties.value(1).asText();
        p.document = parties.value(2).asText();
        p.address = parties.value(3).asText();
        p.locality = parties.value(4).asText();
        p.province = parties.value(5).asText();
        p.postcode = parties.value(6).isNull() ? QString() : parties.value(6).asText();
        p.share = money.displayText(parties.value(7));
        p.totalShare = money.displayText(parties.value(8));
        d.parties.push_back(std::move(p));
    }
    return d;
}

} // namespace search
