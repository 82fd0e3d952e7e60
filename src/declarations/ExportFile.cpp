// SPDX-License-Identifier: GPL-3.0-or-later
#include "declarations/ExportFile.h"

#include "declarations/PassCode.h"
#include "declarations/RecordText.h"
#include "store/Catalog.h"
#include "store/Query.h"
#include "store/TDModulo.h"
#include "store/Windows1252.h"

#include <cmath>
#include <map>

namespace declarations {

namespace {

using store::FieldKind;
using store::Value;

// Where a value comes from, so that a text the code page cannot hold is named to the user.
struct Origin {
    // The table, the column that names the row and that column's value, so a message can point at
    // the stored row that holds the bad text or amount.
    const char* table;
    const char* key; // the column that names the row
    Value value;
    // Reads as the column name and its value, e.g. key "Agente_id" with value 42 gives "Agente_id
    // 42".
    QString row() const { return QStringLiteral("%1 %2").arg(QLatin1String(key), value.asText()); }
};

// Four uppercase hex digits, zero-padded, for the "U+" in the message: 0xE9 gives "00E9". A code
// point above 0xFFFF gives more digits, since the width is only a minimum.
QString hex(uint value) {
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// Windows-1252 agrees with Latin-1 outside 0x80-0x9F, where nearly every stored text lies, so
// those texts need no conversion of their own.
bool plainLatin1(const QString& text) {
    // Checks each UTF-16 unit, so a surrogate (above 0xFF) also sends the text to the full
    // Windows-1252 check.
    for (const QChar c : text)
        if (c.unicode() > 0xFF || (c.unicode() >= 0x80 && c.unicode() < 0xA0)) return false;
    return true;
}

// A text is returned unchanged, never converted here. lineBytes does the encoding later, and this
// check has already proved it will succeed. The fast Latin-1 test runs first because most texts
// pass it.
QString checkedText(const QString& text, const Origin& origin, const QString& column) {
    if (plainLatin1(text)) return text;
    // Only the first character the code page cannot hold is reported. A text whose characters in
    // 0x80-0x9F all exist in Windows-1252 gets through and is returned as is.
    if (const auto bad = store::windows1252::firstUnencodable(text))
        throw ExportError(
            QStringLiteral("No se puede generar la declaración: el campo %1 de la tabla %2 (%3) "
                           "contiene el carácter \"%4\" (U+%5), que Windows-1252 no admite.\r"
                           "Corrija el dato y vuelva a generarla.")
                .arg(column, QString::fromLatin1(origin.table), origin.row(),
                     QString::fromUcs4(&*bad, 1), hex(static_cast<uint>(*bad))));
    return text;
}

// An amount the file can write: the plain form, or the exponent that only the tiniest values
// take. A larger one (no screen admits it, but a table may hold it) is named to the user.
QString checkedFloat(double v, const Origin& origin, const QString& column) {
    // Returns the text that will be written, so the value is formatted only once. An infinity, a
    // NaN or any text with a positive exponent is refused, while a negative exponent ("e-")
    // passes.
    const QString text = record::floatText(v);
    if (std::isfinite(v) && !text.contains(QLatin1String("e+"))) return text;
    throw ExportError(
        QStringLiteral("No se puede generar la declaración: el campo %1 de la tabla %2 (%3) "
                       "vale %4, un importe que el archivo de la declaración no admite.\r"
                       "Corrija el dato y vuelva a generarla.")
            .arg(column, QString::fromLatin1(origin.table), origin.row(), text));
}

// A null value of any kind becomes an empty field. Any kind other than Float, Date and Text is
// written as an integer.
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

// The listed columns of a query's rows, each written by its kind in the catalogue; the
// columns are found once, not for every row.
class RecordColumns {
public:
    // Each named column must be in the table definition and among the query's fields. The field
    // name is matched without regard to case, and since the scan does not stop, the last matching
    // field wins. The order of `columns` is the order of the fields in the record.
    RecordColumns(const store::Query& q, const store::TableDef& def,
                  std::initializer_list<const char*> columns)
        : q_(q) {
        for (const char* name : columns) {
            const QString column = QLatin1String(name);
            const store::ColumnDef* c = def.column(column);
            Q_ASSERT(c);
            int index = -1;
            for (int i = 0; i < q.fieldCount(); ++i)
                if (q.fieldName(i).compare(column, Qt::CaseInsensitive) == 0) index = i;
            Q_ASSERT(index >= 0);
            // Only Numero_comprobante is marked as a receipt. It is matched by name, whatever its
            // kind in the catalogue.
            columns_.push_back(
                {index, c,
                 column.compare(QLatin1String("Numero_comprobante"), Qt::CaseInsensitive) == 0});
        }
    }

    // The texts of the current row.
    QStringList texts(const Origin& origin) const {
        // Reads the query's current row, so a caller moves the query and calls this once for each
        // row. A text column always passes the code-page check. The receipt test comes before the
        // Float test, and a null Float skips checkedFloat and comes out empty through valueText.
        QStringList out;
        out.reserve(static_cast<qsizetype>(columns_.size()));
        for (const Column& c : columns_) {
            const Value v = q_.value(c.index);
            if (c.def->kind == FieldKind::Text)
                out << checkedText(v.asText(), origin, c.def->name);
            else if (c.receipt)
                out << (v.isNull() ? QString() : record::receiptText(v.asInt()));
            else if (c.def->kind == FieldKind::Float && !v.isNull())
                out << checkedFloat(v.asFloat(), origin, c.def->name);
            else
                out << valueText(v, c.def->kind);
        }
        return out;
    }

private:
    // The query's field index and the catalogue column found once by the constructor.
    struct Column {
        int index;
        const store::ColumnDef* def;
        bool receipt; // written in its display form of ten digits
    };
    // A reference to the query, so a RecordColumns object must not outlive the query it reads.
    const store::Query& q_;
    std::vector<Column> columns_;
};

// Latin-1 bytes equal Windows-1252 bytes for a plain text, so toLatin1 is enough there. Every line
// ends in CR LF.
QByteArray lineBytes(const QString& text) {
    return (plainLatin1(text) ? text.toLatin1() : store::windows1252::encode(text)) +
           QByteArrayLiteral("\r\n");
}

// Binds the named parameters :a, :y and :m that the period queries below share.
void bindKey(store::Query& q, const DeclarationKey& key) {
    q.setParam(QStringLiteral("a"), Value(key.agenteId));
    q.setParam(QStringLiteral("y"), Value(key.anio));
    q.setParam(QStringLiteral("m"), Value(key.anticipo));
}

} // namespace

// The whole file's size, CR LF of every line included.
std::int64_t DeclarationFile::bytes() const {
    std::int64_t n = 0;
    for (const ExportLine& l : lines)
        n += l.bytes.size();
    return n;
}

// The lines go in this order: header, check code, "100", "110", then each "120" followed by its
// "121" lines, then the "130" lines and "Eof". The pass code is computed before any line is added,
// so any failure leaves no partial result.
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
    // The message puts the month before the year.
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
    const Origin agentOrigin{"TAgentes", "Agente_id", Value(key.agenteId)};
    // The declaration's row is named by its year alone in messages.
    const Origin declOrigin{"TDecl_juradas", "Anio", Value(key.anio)};
    // checkedFloat is called only to throw on an amount the file cannot hold. The raw double, not
    // its text, goes into the pass code.
    const auto total = [&](const char* column) {
        const double v = decl.value(QLatin1String(column)).asFloat();
        checkedFloat(v, declOrigin, QLatin1String(column));
        return v;
    };
    // The Cuit passes the code-page check before it feeds the pass code.
    file.passCode = passCode({checkedText(agent.value(QStringLiteral("Cuit")).asText(), agentOrigin,
                                          QStringLiteral("Cuit")),
                              key.anio, key.anticipo, total("Total_sujeto_retencion"),
                              total("Total_retenido")});
    file.checkCode = checkCode(file.passCode);

    // endsOperation starts false and is set on an operation's last line after its parties are
    // added.
    auto add = [&file](const QString& text, const QString& status = {}) {
        file.lines.push_back({lineBytes(text), status, false});
    };
    add(QString::fromLatin1(kHeader));
    add(file.checkCode);

    add(record::line(
        QStringList{QStringLiteral("100")} +
        RecordColumns(decl, declDef,
                      {"Anio", "Anticipo", "Total_sujeto_retencion", "Total_intereses",
                       "Total_recargo_x_mora", "Total_Impuesto_sellos", "Total_retenido"})
            .texts(declOrigin)));
    // The check code goes between Cp_comercial and Provincia_comercial. That is why
    // Provincia_comercial is read through a second RecordColumns.
    QStringList agentFields =
        QStringList{QStringLiteral("110")} +
        RecordColumns(agent, agentDef,
                      {"Razon_social", "Cuit", "Codigo_actividad", "Domicilio_fiscal",
                       "Localidad_fiscal", "Cp_fiscal", "Provincia_fiscal", "Domicilio_comercial",
                       "Localidad_comercial", "Cp_comercial"})
            .texts(agentOrigin);
    agentFields << file.checkCode
                << RecordColumns(agent, agentDef, {"Provincia_comercial"}).texts(agentOrigin);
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
    // Kinds come from TRetenidos, although the query is a join. A party with no matching
    // TRetenidos row has null values, and each null is written as an empty field.
    const RecordColumns party(parties, retDef, {"Razon_social", "Tipo_doc", "Cuit_doc"});
    // Maps an operation id to its ready "121" lines, in rowid order. It is filled before the
    // operations are read, so each "120" line can be followed at once by its parties.
    std::map<std::int64_t, std::vector<QString>> partiesOf;
    for (parties.first(); !parties.eof(); parties.next())
        partiesOf[parties.value(0).asInt()].push_back(
            record::line(QStringList{QStringLiteral("121")} +
                         party.texts({"TRetenidos", "Retenido_id", parties.value(1)})));

    // Receipt-number order, with rowid breaking ties. The agent is fixed by the filter, so
    // ordering by Agente_id changes nothing.
    store::Query ops(db, QStringLiteral("select * from TOperaciones where Agente_id = :a and "
                                        "Anio = :y and Anticipo = :m order by Agente_id, "
                                        "Numero_comprobante, rowid"));
    bindKey(ops, key);
    ops.open();
    const RecordColumns operation(ops, opDef,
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
                                   "Total_impuesto_retenido"});
    for (ops.first(); !ops.eof(); ops.next()) {
        const Value id = ops.value(QStringLiteral("Operacion_id"));
        // The status text is attached only to the first "120" line.
        add(record::line(QStringList{QStringLiteral("120")} +
                         operation.texts({"TOperaciones", "Operacion_id", id})),
            file.operations == 0 ? QString::fromUtf8(kStatusOperations) : QString());
        ++file.operations;
        if (const auto found = partiesOf.find(id.asInt()); found != partiesOf.end())
            for (const QString& line : found->second) {
                add(line);
                ++file.parties;
            }
        // An operation without parties gets the mark on its own "120" line, otherwise on its last
        // "121" line. The writer steps the progress bar twice for this line.
        file.lines.back().endsOperation = true;
    }

    // A statement shared through dm, closed before its parameters are rebound. runExport reopens
    // it later by position.
    store::Query& retenidos = dm.statements.QRetenidos_dela_DeclJurada;
    retenidos.close();
    retenidos.setParam(QStringLiteral("p_agente_id"), Value(key.agenteId));
    retenidos.setParam(QStringLiteral("p_anio"), Value(key.anio));
    retenidos.setParam(QStringLiteral("p_anticipo"), Value(key.anticipo));
    retenidos.open();
    const RecordColumns retenido(
        retenidos, retDef,
        {"Razon_social", "Tipo_doc", "Cuit_doc", "Domicilio", "Cp", "Localidad", "Provincia"});
    // Each withheld party is named in messages by its Cuit_doc.
    for (retenidos.first(); !retenidos.eof(); retenidos.next()) {
        add(record::line(QStringList{QStringLiteral("130")} +
                         retenido.texts({"TRetenidos", "Cuit_doc",
                                         retenidos.value(QStringLiteral("cuit_doc"))})),
            file.retenidos == 0 ? QString::fromUtf8(kStatusRetenidos) : QString());
        ++file.retenidos;
    }
    // "Eof" is always the last line, written after the "130" lines, even when there are no
    // operations or parties.
    add(QString::fromLatin1(kEof));
    return file;
}

} // namespace declarations
