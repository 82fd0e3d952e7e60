// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CsvTable.h"

#include "store/Connection.h"
#include "store/Csv.h"
#include "store/Database.h"
#include "store/EngineError.h"
#include "store/Formats.h"
#include "store/Windows1252.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this file-scope function, which
// shippedCsv calls before it opens any ":/reference/" path.
static void initReferenceResources() {
    Q_INIT_RESOURCE(reference);
}

namespace store {

namespace {

// Gives engine errors the same "Línea N: ..." prefix that CsvError puts on malformed-file
// messages.
EngineError lineError(int line, const QString& what) {
    return EngineError(QStringLiteral("Línea %1: %2").arg(line).arg(what));
}

// Upper-case hex padded to at least four digits: a tab (9) gives "U+0009" and 0x20AC gives
// "U+20AC".
QString codePoint(char32_t c) {
    return QStringLiteral("U+") +
           QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(4, u'0');
}

// The program never writes a control character into a text, a character the export file
// cannot hold into a table whose texts go to it, nor a flag other than "S" or "N".
void checkText(const TableDef& t, const ColumnDef& c, const QString& text) {
    // Records whether every unit is below 0x80, so plain ASCII text skips the Windows-1252 lookup
    // below.
    bool ascii = true;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // Refuses the C0 range (tab, CR and LF included) and DEL with the C1 range 0x7F–0x9F,
        // checking each UTF-16 unit.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            throw EngineError(QStringLiteral("el texto de %1 tiene un carácter de control (%2).")
                                  .arg(c.name, codePoint(u)));
        ascii = ascii && u < 0x80;
    }
    // Flag columns take exactly "S" or "N", case-sensitive; "s" or "Si" are refused.
    if (c.flag && text != QLatin1String("S") && text != QLatin1String("N"))
        throw EngineError(
            QStringLiteral("el valor '%1' de %2 no es \"S\" ni \"N\".").arg(text, c.name));
    if (t.exported && !ascii)
        if (const auto bad = windows1252::firstUnencodable(text))
            throw EngineError(QStringLiteral("el texto de %1 tiene el carácter \"%2\" (%3), que "
                                             "no puede grabarse en Windows-1252.")
                                  .arg(c.name, QString::fromUcs4(&*bad, 1), codePoint(*bad)));
}

// Turns one CSV cell into the value bound for its column. Conversion faults in formats::to*
// surface as ConversionError, which insertRows prefixes with the record's line.
Value cellValue(const TableDef& t, const ColumnDef& c, const csv::Cell& cell) {
    if (!cell) {
        if (c.required)
            throw EngineError(QStringLiteral("el campo %1 es obligatorio.").arg(c.name));
        return {};
    }
    const QString& text = *cell;
    switch (c.kind) {
    case FieldKind::Text:
        // A size of 0 means no limit; the length is counted in UTF-16 units, as QString::size
        // gives it.
        if (c.size > 0 && text.size() > c.size)
            throw EngineError(
                QStringLiteral("el texto de %1 excede los %2 caracteres.").arg(c.name).arg(c.size));
        checkText(t, c, text);
        return Value(text);
    case FieldKind::Float:
        return Value(static_cast<double>(formats::toFloat(text)));
    case FieldKind::Date:
        return Value(formats::toDate(text));
    // Every other kind, auto-increment included, is an integer: SmallInt must fit 16 bits, the
    // rest 32 bits, so "40000" in a SmallInt column is refused.
    default: {
        const std::int64_t n = formats::toInt(text);
        const std::int64_t lo = c.kind == FieldKind::SmallInt ? -32768 : -2147483648LL;
        const std::int64_t hi = c.kind == FieldKind::SmallInt ? 32767 : 2147483647LL;
        if (n < lo || n > hi)
            throw EngineError(
                QStringLiteral("el valor %1 de %2 está fuera de rango.").arg(n).arg(c.name));
        return Value(n);
    }
    }
}

// The reverse of cellValue for export: a null becomes nullopt, which writeRecord writes as an
// empty unquoted field and the importer reads back as null.
csv::Cell cellText(const ColumnDef& c, const Value& v) {
    if (v.isNull()) return std::nullopt;
    switch (c.kind) {
    case FieldKind::Text:
        return v.asText();
    case FieldKind::Float:
        return formats::floatToText(v.asFloat());
    case FieldKind::Date:
        return formats::dateToText(v.asDate());
    default:
        return QString::number(v.asInt());
    }
}

// Maps each header cell to its column of the catalogue.
std::vector<const ColumnDef*> headerColumns(const TableDef& def, const csv::Record& header) {
    // Names are trimmed before the lookup; an empty unquoted header cell has no name and fails as
    // an unknown column. The result follows the file's column order, not the catalogue's.
    std::vector<const ColumnDef*> out;
    for (const csv::Cell& cell : header.cells) {
        const ColumnDef* c = cell ? def.column(cell->trimmed()) : nullptr;
        if (!c)
            throw lineError(header.line, QStringLiteral("columna desconocida '%1' en la tabla %2.")
                                             .arg(cell.value_or(QString()), def.name));
        if (std::find(out.begin(), out.end(), c) != out.end())
            throw lineError(header.line, QStringLiteral("columna repetida '%1'.").arg(c->name));
        out.push_back(c);
    }
    return out;
}

// Rows of other tables that would be left pointing at rows that are no longer there.
void checkReferences(Database& db, const TableDef& def) {
    // After the replacement, counts detail rows whose non-null reference column matches no row of
    // this table; importCsv runs it before commit, so a count above zero ends the import
    // uncommitted.
    for (const ReferenceDef& ref : def.referencedBy) {
        const TableDef& detail = tableDef(ref.detailTable);
        Statement st(
            db.connection(def.group),
            QStringLiteral("SELECT count(*) FROM %1 d WHERE d.%2 IS NOT NULL AND NOT EXISTS "
                           "(SELECT 1 FROM %3 m WHERE m.%4 = d.%2)")
                .arg(db.qualifiedName(detail), quoteIdentifier(ref.detailColumn),
                     db.qualifiedName(def), quoteIdentifier(ref.masterColumn)));
        // The DetailRecordsExist code lets callers tell this case from a malformed file.
        if (st.step() && st.columnInt(0) > 0)
            throw EngineError(
                EngineError::DetailRecordsExist,
                QStringLiteral("Existen %1 registros de %2 que se refieren a filas que "
                               "no están en el archivo importado.")
                    .arg(st.columnInt(0))
                    .arg(detail.name));
    }
}

void insertRows(Database& db, const TableDef& def, const csv::Record& header,
                csv::RecordReader& records, const RowCheck& check) {
    // One prepared INSERT over the file's columns is reused for every record; columns the file
    // lacks are left to the table.
    const std::vector<const ColumnDef*> columns = headerColumns(def, header);
    QStringList names, marks;
    for (const ColumnDef* c : columns) {
        names << quoteIdentifier(c->name);
        marks << QStringLiteral("?");
    }
    Connection& conn = db.connection(def.group);
    Statement insert(conn, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(db.qualifiedName(def), names.join(QStringLiteral(", ")),
                                    marks.join(QStringLiteral(", "))));
    std::vector<Value> values;
    while (const std::optional<csv::Record> next = records.next()) {
        const csv::Record& rec = *next;
        // Each record must have as many fields as the header; records are checked one by one as
        // the reader yields them.
        if (rec.cells.size() != columns.size())
            throw lineError(rec.line, QStringLiteral("tiene %1 campos y el encabezado %2.")
                                          .arg(rec.cells.size())
                                          .arg(columns.size()));
        // The statement is reset before rebinding, so the previous row's state never carries over.
        insert.reset();
        try {
            values.clear();
            for (std::size_t i = 0; i < columns.size(); ++i)
                values.push_back(cellValue(def, *columns[i], rec.cells[i]));
            // The caller's check sees converted values before anything is written; an EngineError
            // it throws is caught below and tagged with this record's line.
            if (check) check(ImportedRow(columns, values));
            insert.bindAll(values);
            insert.exec();
        } catch (const formats::ConversionError& e) {
            throw lineError(rec.line, e.message());
        } catch (const EngineError& e) {
            // Key violations keep their code so callers can still tell them apart; only the
            // message is replaced with the line and the table.
            if (e.code() == EngineError::KeyViolation)
                throw EngineError(EngineError::KeyViolation,
                                  QStringLiteral("Línea %1: clave duplicada en la tabla %2.")
                                      .arg(rec.line)
                                      .arg(def.name));
            throw lineError(rec.line, e.message());
        }
    }
}

// The engine keeps the highest key it handed out; after a replacement that is the highest
// key of the imported rows, so later inserts continue after them.
void resetAutoIncrement(Database& db, const TableDef& def) {
    // The sequence row lives in the table's own schema. With imported keys 3, 7 and 12 it becomes
    // 12, so the next insert gets 13; for an empty table max() is NULL, the WHERE drops the row
    // and no sequence row is left.
    if (!def.hasAutoInc()) return;
    Connection& conn = db.connection(def.group);
    const QString seq =
        quoteIdentifier(Database::schemaOf(def)) + QStringLiteral(".sqlite_sequence");
    Statement del(conn, QStringLiteral("DELETE FROM %1 WHERE name = ?").arg(seq));
    del.bind(1, Value(def.name));
    del.exec();
    QString autoCol;
    // If several columns were AutoInc, the last one would be used.
    for (const ColumnDef& c : def.columns)
        if (c.kind == FieldKind::AutoInc) autoCol = c.name;
    Statement ins(
        conn,
        QStringLiteral("INSERT INTO %1 (name, seq) SELECT ?, m FROM (SELECT max(%2) AS m FROM %3) "
                       "WHERE m IS NOT NULL")
            .arg(seq, quoteIdentifier(autoCol), db.qualifiedName(def)));
    ins.bind(1, Value(def.name));
    ins.exec();
}

} // namespace

// Exact-name linear search; the row holds references to insertRows' vectors, so it is only valid
// during the check call.
Value ImportedRow::value(const QString& column) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i]->name == column) return values_[i];
    return {};
}

void importCsv(Database& db, const TableDef& def, QIODevice& csv, const RowCheck& check) {
    try {
        csv::RecordReader records(csv);
        // The header is read before the transaction, so an empty file fails without touching the
        // table.
        const std::optional<csv::Record> header = records.next();
        if (!header) throw EngineError(QStringLiteral("El archivo CSV no tiene encabezado."));
        Connection& conn = db.connection(def.group);
        Transaction tx(conn);
        // Order matters: delete all rows, insert, reset the sequence, check references, then
        // commit; any throw before commit skips it.
        conn.exec(QStringLiteral("DELETE FROM %1").arg(db.qualifiedName(def)));
        insertRows(db, def, *header, records, check);
        resetAutoIncrement(db, def);
        checkReferences(db, def);
        tx.commit();
    } catch (const csv::CsvError& e) {
        throw EngineError(e.message());
    }
}

void importCsv(Database& db, const TableDef& def, const QByteArray& csv, const RowCheck& check) {
    // QBuffer needs a non-const QByteArray, hence the copy.
    QByteArray copy = csv;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    importCsv(db, def, in, check);
}

QByteArray exportCsv(Database& db, const TableDef& def) {
    std::vector<csv::Cell> header;
    QStringList names;
    // The header lists every catalogue column in catalogue order, whatever order the imported file
    // had.
    for (const ColumnDef& c : def.columns) {
        header.emplace_back(c.name);
        names << quoteIdentifier(c.name);
    }
    QByteArray out = csv::writeRecord(header);
    Statement st(db.connection(def.group),
                 QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                     .arg(names.join(QStringLiteral(", ")), db.qualifiedName(def)));
    while (st.step()) {
        std::vector<csv::Cell> row;
        for (std::size_t i = 0; i < def.columns.size(); ++i) {
            const Value stored = st.column(static_cast<int>(i));
            const ColumnDef& c = def.columns[i];
            // A date stored as text is converted to a date value first, so dateToText writes it in
            // the CSV's own date format.
            const Value v =
                c.kind == FieldKind::Date && stored.isText() ? Value(stored.asDate()) : stored;
            row.push_back(cellText(c, v));
        }
        out += csv::writeRecord(row);
    }
    return out;
}

QByteArray shippedCsv(const TableDef& def) {
    initReferenceResources();
    // The resource path is built from the table name; a table without a shipped file throws rather
    // than returning empty data.
    QFile f(QStringLiteral(":/reference/%1.csv").arg(def.name));
    if (!f.open(QIODevice::ReadOnly))
        throw EngineError(
            QStringLiteral("Faltan los datos de referencia de la tabla %1.").arg(def.name));
    return f.readAll();
}

} // namespace store
