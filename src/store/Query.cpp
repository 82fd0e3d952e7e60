// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Query.h"

#include "store/Connection.h"
#include "store/Database.h"
#include "store/EngineError.h"

#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>

namespace store {

namespace {

// Starts a name, either a table's or a `:name` parameter's; a digit or '$' can follow but never
// begin one, so ":1" is copied as written.
bool identStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
// Continues a name; the first character that fails ends it, so in ":P_ANIO)" the name is P_ANIO
// and the ')' is copied on the next pass.
bool identPart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

int skipSpaces(const QString& s, int i) {
    while (i < s.size() && s[i].isSpace())
        ++i;
    return i;
}

// The last non-blank character written so far, or a null QChar when there is none; it keeps a name
// after a qualifier, as OPERACION_ID in "O.OPERACION_ID", from being taken for a table.
QChar previousNonSpace(const QString& out) {
    for (int i = out.size() - 1; i >= 0; --i)
        if (!out[i].isSpace()) return out[i];
    return {};
}

// Copies a quoted run ('...' or "...", the quote doubled inside) from s[i]; returns the end.
int quotedEnd(const QString& s, int i) {
    const QChar q = s[i];
    int j = i + 1;
    while (j < s.size()) {
        if (s[j] == q) {
            // A doubled quote is part of the text and does not close it: for 'a''b' starting at 0,
            // indices 2 and 3 are skipped together and 6 is returned, the index after the last
            // quote.
            if (j + 1 < s.size() && s[j + 1] == q) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    throw EngineError(QStringLiteral("Sentencia SQL con comillas sin cerrar: %1").arg(s.left(80)));
}

// The engine's text of a statement, its parameters' names and its group. Table names become
// qualified names, which depend on the catalogue alone, not on the database.
PreparedSql translate(const Database& db, const QString& s) {
    // `sql` builds out.sql while s is scanned once; groups gathers the group of each table named,
    // so that they can be checked below.
    PreparedSql out;
    std::set<Group> groups;
    QString& sql = out.sql;
    int i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        // A string literal is copied whole, so a ':' or a table's name inside it is neither a
        // parameter nor replaced.
        if (c == QLatin1Char('\'')) {
            const int end = quotedEnd(s, i);
            sql += s.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('-') && i + 1 < s.size() && s[i + 1] == QLatin1Char('-')) {
            // A "--" comment is dropped up to its line break; the break itself is copied on the
            // next pass, so the words on either side stay apart.
            while (i < s.size() && s[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char(':') && i + 1 < s.size() && identStart(s[i + 1])) {
            // Each occurrence of a parameter adds its name to params and a '?' to the text, so a
            // name written twice takes two positions.
            int j = i + 1;
            while (j < s.size() && identPart(s[j]))
                ++j;
            out.params << s.mid(i + 1, j - i - 1);
            sql += QLatin1Char('?');
            i = j;
        } else if (identStart(c) || c == QLatin1Char('"')) {
            // A bare name runs while identPart holds; a double-quoted name is read to its closing
            // quote with its doubled quotes undone, so a quoted table name is looked up like the
            // bare one.
            int end = 0;
            QString name;
            if (c == QLatin1Char('"')) {
                end = quotedEnd(s, i);
                name =
                    s.mid(i + 1, end - i - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
            } else {
                end = i;
                while (end < s.size() && identPart(s[end]))
                    ++end;
                name = s.mid(i, end - i);
            }
            // Only a name not preceded by '.' is looked up, and it becomes a table only when the
            // catalogue's name equals it in any letter case; anything else is copied as written,
            // quotes included.
            const TableDef* t =
                previousNonSpace(sql) == QLatin1Char('.') ? nullptr : findTableDef(name);
            if (t && t->name.compare(name, Qt::CaseInsensitive) == 0) {
                // "Table.DB" names the same table; "Table.column" keeps its column.
                int j = skipSpaces(s, end);
                // In "TOperaciones.DB where" the DB is followed by a blank, so end moves past it
                // and both ".DB" and the name are replaced; in "TOperaciones.DBX" or
                // "TOperaciones.DB.Anio" end stays, and the rest is copied after the qualified
                // name.
                if (j < s.size() && s[j] == QLatin1Char('.')) {
                    const int k = skipSpaces(s, j + 1);
                    if (s.mid(k, 2).compare(QLatin1String("DB"), Qt::CaseInsensitive) == 0 &&
                        (k + 2 >= s.size() || !identPart(s[k + 2])) &&
                        (skipSpaces(s, k + 2) >= s.size() ||
                         s[skipSpaces(s, k + 2)] != QLatin1Char('.')))
                        end = k + 2;
                }
                sql += db.qualifiedName(*t);
                groups.insert(t->group);
            } else {
                sql += s.mid(i, end - i);
            }
            i = end;
        } else {
            sql += c;
            ++i;
        }
    }
    // Tables of two groups in one text refuse the statement. A text that names no table keeps
    // PreparedSql's default group.
    if (groups.size() > 1)
        throw EngineError(
            QStringLiteral("La sentencia combina tablas de dos grupos de archivos: %1")
                .arg(s.left(120)));
    if (!groups.empty()) out.group = *groups.begin();
    return out;
}

} // namespace

// A search or a screen runs the same few texts again and again; translating them each time
// costs more than the engine's own preparation of a short statement.
PreparedSql prepareSql(const Database& db, const QString& text) {
    // One cache serves every Database and every thread; it is keyed by the text alone and guarded
    // by this mutex.
    static std::mutex mutex;
    static std::unordered_map<QString, PreparedSql> known;
    constexpr std::size_t kKept = 512;
    {
        const std::lock_guard lock(mutex);
        if (const auto found = known.find(text); found != known.end()) return found->second;
    }
    // Translation runs outside the lock, so two threads may translate the same new text at once;
    // emplace keeps whichever entry is stored first, and each caller returns its own result.
    PreparedSql out = translate(db, text);
    const std::lock_guard lock(mutex);
    // At kKept entries the whole cache is emptied rather than one entry dropped; later texts are
    // translated again.
    if (known.size() >= kKept) known.clear(); // texts built from typed values would pile up
    known.emplace(text, out);
    return out;
}

Query::Query(Database& db, QString sql) : db_(db), sql_(std::move(sql)) {
    prepared_ = prepareSql(db_, sql_);
    // One null Value per placeholder, not per distinct name, so paramCount counts occurrences.
    params_.assign(static_cast<std::size_t>(prepared_.params.size()), Value());
}

void Query::setParam(int i, const Value& v) {
    if (i < 0 || i >= paramCount())
        throw EngineError(QStringLiteral("Parámetro %1 inexistente en la sentencia.").arg(i));
    params_[static_cast<std::size_t>(i)] = v;
}

// Every placeholder whose name matches in any letter case is set, so "P_AGENTE_ID" fills both
// :p_agente_id and :P_AGENTE_ID. The call throws only when nothing matches.
void Query::setParam(const QString& name, const Value& v) {
    bool found = false;
    for (int i = 0; i < paramCount(); ++i) {
        if (prepared_.params[i].compare(name, Qt::CaseInsensitive) == 0) {
            params_[static_cast<std::size_t>(i)] = v;
            found = true;
        }
    }
    if (!found)
        throw EngineError(QStringLiteral("Parámetro %1 inexistente en la sentencia.").arg(name));
}

Query::~Query() = default;

// close() first clears the columns, the known count and any pending statement, so a reopen reads
// the column names and counts again.
void Query::open() {
    close();
    run();
    open_ = true;
}

void Query::run() {
    stmt_.reset();
    row_.clear();
    pos_ = 0;
    eof_ = true;
    Connection& conn = db_.connection(prepared_.group);
    auto st = std::make_unique<Statement>(conn, prepared_.sql);
    st->bindAll(params_);
    // Column names are taken only when columns_ is empty: open() clears them through close(),
    // while first() reruns without clearing and keeps them.
    if (columns_.isEmpty())
        for (int c = 0; c < st->columnCount(); ++c)
            columns_ << st->columnName(c);
    // With no first row the statement is dropped here, and eof_ stays true with pos_ at 0, which
    // is what isEmpty() tests.
    if (!st->step()) return;
    stmt_ = std::move(st);
    conn_ = &conn;
    takeRow();
}

void Query::takeRow() {
    row_.clear();
    row_.reserve(static_cast<std::size_t>(columns_.size()));
    for (int c = 0; c < columns_.size(); ++c)
        row_.push_back(stmt_->column(c));
    eof_ = false;
    // Reading one row ahead shows, as the last row becomes current, that none follows. With 3
    // rows, the step after copying row 3 (pos_ 2) fails, the statement is released, and count_
    // becomes 3 without a count query.
    if (!stmt_->step()) {
        stmt_.reset();
        count_ = pos_ + 1;
    }
}

// A closed query, or one already on its first row, is left as it is; otherwise run() re-reads from
// the start and keeps the columns and any count already known.
void Query::first() {
    if (!open_ || pos_ == 0) return;
    run();
}

void Query::next() {
    if (eof_) return;
    // The rows still to read belong to the connection the select ran on; once the database
    // has been closed they are gone.
    if (stmt_ && &db_.connection(prepared_.group) != conn_)
        throw EngineError(QStringLiteral("La base de datos se cerró durante la lectura."));
    // pos_ advances even onto the end, so it counts the rows passed; with the statement already
    // gone, the row just left was the last one.
    ++pos_;
    if (!stmt_) {
        row_.clear();
        eof_ = true;
        return;
    }
    takeRow();
}

int Query::recordCount() const {
    if (!open_) return 0;
    if (isEmpty()) return 0;
    // count_ comes either from takeRow having read the last row or from this count query, and it
    // is kept until close().
    if (!count_) {
        QString sql = prepared_.sql.trimmed();
        // A trailing ';', as at the end of QMoneda_Vto's text, cannot stand inside the wrapper's
        // parentheses. The wrapper adds no placeholder, so the same values bind in the same order.
        while (sql.endsWith(QLatin1Char(';')))
            sql = sql.chopped(1).trimmed();
        Statement st(db_.connection(prepared_.group),
                     QStringLiteral("SELECT count(*) FROM (%1)").arg(sql));
        st.bindAll(params_);
        count_ = st.step() ? static_cast<int>(st.columnInt(0)) : 0;
    }
    return *count_;
}

void Query::close() {
    open_ = false;
    stmt_.reset();
    columns_.clear();
    row_.clear();
    pos_ = 0;
    eof_ = true;
    count_.reset();
}

int Query::execSql() {
    close();
    Connection& conn = db_.connection(prepared_.group);
    Statement st(conn, prepared_.sql);
    st.bindAll(params_);
    st.exec();
    return conn.changes();
}

int Query::columnIndex(const QString& name) const {
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// At eof, or for an index outside the columns, this returns a null Value rather than failing; the
// form by name throws for an unknown column instead.
Value Query::value(int column) const {
    if (eof() || column < 0 || column >= fieldCount()) return {};
    return row_[static_cast<std::size_t>(column)];
}

Value Query::value(const QString& column) const {
    const int i = columnIndex(column);
    if (i < 0)
        throw EngineError(QStringLiteral("La sentencia no devuelve la columna %1.").arg(column));
    return value(i);
}

} // namespace store
