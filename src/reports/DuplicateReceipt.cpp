// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/DuplicateReceipt.h"

#include "reports/TQRReport_Compro.h"
#include "reports/amounts/AmountTexts.h"
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/TDModulo.h"

namespace reports {

namespace {

using store::Value;

// The receipt's statement read over the committed operation and its parties rather than the
// scratch copies it is written for.
QString committedRows(const QString& scratchSql) {
    // Both replacements ignore case, so the statement matches however its table names are written;
    // table names without the _TEMP suffix are left as they are.
    QString sql = scratchSql;
    sql.replace(QStringLiteral("TOPERACIONES_TEMP"), QStringLiteral("TOPERACIONES"),
                Qt::CaseInsensitive);
    sql.replace(QStringLiteral("TINTERVINIENTES_TEMP"), QStringLiteral("TINTERVINIENTES"),
                Qt::CaseInsensitive);
    return sql;
}

// Large capitals across the middle of every page.
void crossOut(Document& doc) {
    // Each page gets a box 40 mm tall, centred on half the paper height and spanning the full
    // paper width, holding 72-point bold text centred across it; the box is appended after the
    // page's existing operations.
    const QSizeF paper = doc.paperSize();
    for (Page& page : doc.pages)
        page.ops.push_back(TextOp{QRectF(0, paper.height() / 2 - 20, paper.width(), 40),
                                  QString::fromLatin1(kAnulado),
                                  TextStyle{72, true, false, false, Qt::AlignHCenter}});
}

Value currentAgent(store::TDModulo& dm) {
    // The agent is whichever row TAgentes is on, so both functions below only ever see that
    // agent's operations.
    return dm.TAgentes->field(QStringLiteral("Agente_id")).value();
}

} // namespace

std::int64_t operationOfReceipt(store::TDModulo& dm, std::int64_t receipt) {
    // The agent and the receipt number are matched together, so the same number under another
    // agent is not found.
    store::Query q(dm.database(), QStringLiteral("SELECT Operacion_id FROM TOperaciones WHERE "
                                                 "Agente_id = :agente AND "
                                                 "Numero_comprobante = :comprobante"));
    q.setParam(QStringLiteral("agente"), currentAgent(dm));
    q.setParam(QStringLiteral("comprobante"), Value(receipt));
    q.open();
    // An empty result gives 0, which the header names as "none".
    return q.isEmpty() ? 0 : q.value(0).asInt();
}

std::vector<Document> duplicateReceipt(store::TDModulo& dm, std::int64_t operationId,
                                       const QDate& issued, DuplicateCopies copies) {
    const Value agent = currentAgent(dm);
    // Agente_id is part of the condition, so an operation key belonging to another agent yields no
    // row and the error below.
    store::Query op(
        dm.database(),
        QStringLiteral("SELECT Fecha_operacion, Numero_comprobante, "
                       "Total_impuesto_retenido, Cod_marca_modelo, Anulado FROM "
                       "TOperaciones WHERE Operacion_id = :id AND Agente_id = :agente"));
    op.setParam(QStringLiteral("id"), Value(operationId));
    op.setParam(QStringLiteral("agente"), agent);
    op.open();
    if (op.isEmpty())
        throw store::EngineError(
            QStringLiteral("La operación %1 no es del agente o no existe.").arg(operationId));
    const QDate date = op.value(0).asDate();
    // The receipt number is padded with zeros to ten digits, so 1234 becomes "0000001234".
    const QString number = QStringLiteral("%1").arg(op.value(1).asInt(), 10, 10, QChar(u'0'));
    const QString words = Monto_en_Letras(op.value(2).asFloat());
    // Any value other than "N" counts as annulled.
    const bool annulled = op.value(4).asText() != QLatin1String("N");

    store::Statements& st = dm.statements;
    // The statement is reopened with this operation's brand-model code, so it reads that
    // operation's description and not one left from an earlier print.
    st.QDescript_mar_modelo.close();
    st.QDescript_mar_modelo.setParam(0, op.value(3));
    st.QDescript_mar_modelo.open();
    store::Query rows(dm.database(), committedRows(st.QRep_Comprobante.sql()));
    // Parameters are matched by their lower-cased names. Every name starting with p_operacion gets
    // the operation key. Year and period come from the operation's date, with the period being its
    // month, so an operation in March binds period 3. Names not listed here are left unbound.
    for (int i = 0; i < rows.paramCount(); ++i) {
        const QString name = rows.paramName(i).toLower();
        if (name == QLatin1String("p_agente_id"))
            rows.setParam(i, agent);
        else if (name.startsWith(QLatin1String("p_operacion")))
            rows.setParam(i, Value(operationId));
        else if (name == QLatin1String("p_anio"))
            rows.setParam(i, Value(date.year()));
        else if (name == QLatin1String("p_anticipo"))
            rows.setParam(i, Value(date.month()));
    }
    rows.open();
    if (rows.isEmpty())
        throw store::EngineError(
            QStringLiteral("No se encontró la operación para imprimir el comprobante N° %1.")
                .arg(number));

    // One report serves every copy; its captions are set again before each layout.
    TQRReport_Compro report(dm, rows);
    report.QRLComprobante->setCaption(number);
    report.QRLDuplicado->setCaption(QString::fromLatin1(kDuplicado));
    report.QRLEmitido->setCaption(QStringLiteral("Emitido el ") +
                                  issued.toString(QStringLiteral("dd/MM/yyyy")));
    // The array's order is the copies' order, contributors first; each entry has the line naming
    // the recipient and the word used in the document title.
    const struct {
        DuplicateCopies which;
        const char* copy;
        const char* file;
    } all[] = {{DuplicateCopies::Contributors, "Para el/los Contribuyente/s.", "Contribuyentes"},
               {DuplicateCopies::Agent, "Para el Agente.", "Agente"}};
    std::vector<Document> documents;
    for (const auto& c : all) {
        // Both lets every entry through; any other choice keeps only the matching entry.
        if (copies != DuplicateCopies::Both && copies != c.which) continue;
        report.QRLPara->setCaption(QString::fromUtf8(c.copy));
        report.QRLMontoLetras->setCaption(words);
        // Example: number "0000001234" with the agent's copy gives the title "Duplicado 0000001234
        // - Agente".
        report.title = QStringLiteral("Duplicado %1 - %2").arg(number, QString::fromLatin1(c.file));
        Document doc = report.layout(issued);
        // The mark is added after layout, so it lands on every page of that copy.
        if (annulled) crossOut(doc);
        documents.push_back(std::move(doc));
    }
    return documents;
}

} // namespace reports
