#include "declarations/ExportFile.h"

#include "declarations/PassCode.h"
#include "declarations/RecordText.h"
#include "store/Catalog.h"
#include "store/Query.h"
#include "store/TDModulo.h"
#include "store/Windows1252.h"

#include <map>

namespace declarations {

namespace {

using store::FieldKind;
using store::Value;

// Where a value comes from, so that a text the code page cannot hold is named to the user.
struct Origin {
    const char* table;
    QString row;
};

QString hex(uint value) {
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

QString checkedText(const QString& text, const Origin& origin, const QString& column) {
    if (const auto bad = store::windows1252::firstUnencodable(text))
        throw ExportError(
            QStringLiteral("No se puede generar la declaración: el campo %1 de la tabla %2 (%3) "
                           "contiene el carácter \"%4\" (U+%5), que Windows-1252 no admite.\r"
                           "Corrija el dato y vuelva a generarla.")
                .arg(column, QString::fromLatin1(origin.table), origin.row,
                     QString::fromUcs4(&*bad, 1), hex(static_cast<uint>(*bad))));
    return text;
}

QString valueText(const Value& v, FieldKind kind) {
    if (v.isNull()) return {};
    switch (kind) {
    case FieldKind::Float:
        return record::floatText(v.asFloat());
    case FieldKind::Date:
        return record::dateText(v.asDate());
    case FieldKind::Text:
        return v.asText();
    default:
        return record::intText(v.asInt());
    }
}

// The file texts of the listed columns of the query's current row, each by the column's kind
// in the catalogue.
QStringList columnTexts(const store::Query& q, const store::TableDef& def,
                        std::initializer_list<const char*> columns, const Origin& origin) {
    QStringList out;
    for (const char* name : columns) {
        const QString column = QLatin1String(name);
        const store::ColumnDef* c = def.column(column);
        Q_ASSERT(c);
        const Value v = q.value(column);
        if (c->kind == FieldKind::Text)
            out << checkedText(v.asText(), origin, c->name);
        else if (column.compare(QLatin1String("Numero_comprobante"), Qt::CaseInsensitive) == 0)
            out << (v.isNull() ? QString() : record::receiptText(v.asInt()));
        else
            out << valueText(v, c->kind);
    }
    return out;
}

QByteArray lineBytes(const QString& text) {
    return store::windows1252::encode(text) + QByteArrayLiteral("\r\n");
}

void bindKey(store::Query& q, const DeclarationKey& key) {
    q.setParam(QStringLiteral("a"), Value(key.agenteId));
    q.setParam(QStringLiteral("y"), Value(key.anio));
    q.setParam(QStringLiteral("m"), Value(key.anticipo));
}

// A withheld party of an operation, as the "121" record writes it.
struct Party {
    QStringList fields;
};

} // namespace

std::int64_t DeclarationFile::bytes() const {
    std::int64_t n = 0;
    for (const ExportLine& l : lines)
        n += l.bytes.size();
    return n;
}

DeclarationFile buildDeclarationFile(store::TDModulo& dm, const DeclarationKey& key) {
    store::Database& db = dm.database();
    const store::TableDef& declDef = store::tableDef(QStringLiteral("TDecl_juradas"));
    const store::TableDef& agentDef = store::tableDef(QStringLiteral("TAgentes"));
    const store::TableDef& opDef = store::tableDef(QStringLiteral("TOperaciones"));
    const store::TableDef& retDef = store::tableDef(QStringLiteral("TRetenidos"));

    store::Query decl(db, QStringLiteral("select * from TDecl_juradas where Agente_id = :a and "
                                         "Anio = :y and Anticipo = :m"));
    bindKey(decl, key);
    decl.open();
    if (decl.isEmpty())
        throw ExportError(QStringLiteral("No existe la declaración del agente %1 para %2/%3.")
                              .arg(key.agenteId)
                              .arg(key.anticipo)
                              .arg(key.anio));
    store::Query agent(db, QStringLiteral("select * from TAgentes where Agente_id = :a"));
    agent.setParam(QStringLiteral("a"), Value(key.agenteId));
    agent.open();
    if (agent.isEmpty())
        throw ExportError(QStringLiteral("No existe el agente %1.").arg(key.agenteId));

    DeclarationFile file;
    const Origin agentOrigin{"TAgentes", QStringLiteral("Agente_id %1").arg(key.agenteId)};
    file.passCode = passCode({checkedText(agent.value(QStringLiteral("Cuit")).asText(), agentOrigin,
                                          QStringLiteral("Cuit")),
                              key.anio, key.anticipo,
                              decl.value(QStringLiteral("Total_sujeto_retencion")).asFloat(),
                              decl.value(QStringLiteral("Total_retenido")).asFloat()});
    file.checkCode = checkCode(file.passCode);

    auto add = [&file](const QString& text, const QString& status = {}) {
        file.lines.push_back({lineBytes(text), status, false});
    };
    add(QString::fromLatin1(kHeader));
    add(file.checkCode);

    const Origin declOrigin{"TDecl_juradas",
                            QStringLiteral("%1/%2").arg(key.anticipo).arg(key.anio)};
    add(record::line(
        QStringList{QStringLiteral("100")} +
        columnTexts(decl, declDef,
                    {"Anio", "Anticipo", "Total_sujeto_retencion", "Total_intereses",
                     "Total_recargo_x_mora", "Total_Impuesto_sellos", "Total_retenido"},
                    declOrigin)));
    QStringList agentFields =
        QStringList{QStringLiteral("110")} +
        columnTexts(agent, agentDef,
                    {"Razon_social", "Cuit", "Codigo_actividad", "Domicilio_fiscal",
                     "Localidad_fiscal", "Cp_fiscal", "Provincia_fiscal", "Domicilio_comercial",
                     "Localidad_comercial", "Cp_comercial"},
                    agentOrigin);
    agentFields << file.checkCode
                << columnTexts(agent, agentDef, {"Provincia_comercial"}, agentOrigin);
    add(record::line(agentFields));

    // The parties of every operation of the period, in the order of the parties' operation
    // index; a party naming no withheld party is written with empty values.
    store::Query parties(
        db, QStringLiteral("select i.Operacion_id, i.Retenido_id, r.Razon_social, r.Tipo_doc, "
                           "r.Cuit_doc from TIntervinientes i left join TRetenidos r on "
                           "r.Retenido_id = i.Retenido_id where i.Operacion_id in (select "
                           "o.Operacion_id from TOperaciones o where o.Agente_id = :a and "
                           "o.Anio = :y and o.Anticipo = :m) order by i.Operacion_id, i.rowid"));
    bindKey(parties, key);
    parties.open();
    std::map<std::int64_t, std::vector<Party>> partiesOf;
    for (parties.first(); !parties.eof(); parties.next()) {
        const Origin origin{"TRetenidos",
                            QStringLiteral("Retenido_id %1")
                                .arg(parties.value(QStringLiteral("Retenido_id")).asInt())};
        partiesOf[parties.value(QStringLiteral("Operacion_id")).asInt()].push_back(
            {QStringList{QStringLiteral("121")} +
             columnTexts(parties, retDef, {"Razon_social", "Tipo_doc", "Cuit_doc"}, origin)});
    }

    store::Query ops(db, QStringLiteral("select * from TOperaciones where Agente_id = :a and "
                                        "Anio = :y and Anticipo = :m order by Agente_id, "
                                        "Numero_comprobante, rowid"));
    bindKey(ops, key);
    ops.open();
    for (ops.first(); !ops.eof(); ops.next()) {
        const std::int64_t id = ops.value(QStringLiteral("Operacion_id")).asInt();
        const Origin origin{"TOperaciones", QStringLiteral("Operacion_id %1").arg(id)};
        add(record::line(QStringList{QStringLiteral("120")} +
                         columnTexts(ops, opDef,
                                     {"Numero_comprobante",
                                      "Fecha_actualizacion",
                                      "Anulado",
                                      "Fecha_operacion",
                                      "Fecha_caducidad",
                                      "Numero_recibo",
                                      "Codigo_actividad",
                                      "Tipo_automotor",
                                      "Anio_fabricacion",
                                      "Peso",
                                      "Marca",
                                      "Modelo",
                                      "Col01",
                                      "Col02",
                                      "Base_imponible",
                                      "Impuesto_x_avaluo",
                                      "Porcentaje_transferencia",
                                      "Alicuota",
                                      "Minimo",
                                      "Complemento_minimo",
                                      "Impuesto_sellos",
                                      "Intereses",
                                      "Recargo_x_mora",
                                      "Total_impuesto_retenido"},
                                     origin)),
            file.operations == 0 ? QString::fromUtf8(kStatusOperations) : QString());
        ++file.operations;
        if (const auto found = partiesOf.find(id); found != partiesOf.end())
            for (const Party& p : found->second) {
                add(record::line(p.fields));
                ++file.parties;
            }
        file.lines.back().endsOperation = true;
    }

    store::Query& retenidos = dm.statements.QRetenidos_dela_DeclJurada;
    retenidos.close();
    retenidos.setParam(QStringLiteral("p_agente_id"), Value(key.agenteId));
    retenidos.setParam(QStringLiteral("p_anio"), Value(key.anio));
    retenidos.setParam(QStringLiteral("p_anticipo"), Value(key.anticipo));
    retenidos.open();
    for (retenidos.first(); !retenidos.eof(); retenidos.next()) {
        const Origin origin{"TRetenidos",
                            QStringLiteral("CUIT/documento %1")
                                .arg(retenidos.value(QStringLiteral("cuit_doc")).asText())};
        add(record::line(QStringList{QStringLiteral("130")} +
                         columnTexts(retenidos, retDef,
                                     {"Razon_social", "Tipo_doc", "Cuit_doc", "Domicilio", "Cp",
                                      "Localidad", "Provincia"},
                                     origin)),
            file.retenidos == 0 ? QString::fromUtf8(kStatusRetenidos) : QString());
        ++file.retenidos;
    }
    add(QString::fromLatin1(kEof));
    return file;
}

} // namespace declarations
