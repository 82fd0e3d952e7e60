// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Connection.h"

#include "store/Crypto.h"
#include "store/EngineError.h"
#include "store/NameWords.h"
#include "store/SpanishCollation.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include <sqlite3.h>

// A build against plain SQLite, or an older engine, would write unencrypted files or open
// hostile ones with known faults; refuse it. The amalgamation is SQLCipher 4.14.0.
static_assert(SQLITE_VERSION_NUMBER == 3051003, "Tramvel must be built against SQLCipher 4.14");

Q_LOGGING_CATEGORY(engineLog, "tramvel.engine")

namespace store {

namespace {

QString lastMessage(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
}

constexpr const char* kDetailMarker = "TRAMVEL_DETAIL_RECORDS_EXIST";

QString openFailure(int rc) {
    switch (rc & 0xff) {
    case SQLITE_CANTOPEN:
        return QStringLiteral("verifique que exista y que se pueda leer y escribir.");
    case SQLITE_NOMEM:
        return QStringLiteral("no hay memoria suficiente.");
    case SQLITE_IOERR:
        return QStringLiteral("el disco no responde; verifíquelo y vuelva a intentarlo.");
    case SQLITE_PERM:
    case SQLITE_READONLY:
        return QStringLiteral("no se tiene permiso para usarlo.");
    default:
        return QStringLiteral("error del motor de tablas (código %1).").arg(rc);
    }
}

} // namespace

namespace {

std::atomic<int> busyWaitMs{8000};

// Waits for a lock that another program holds: short sleeps first, as a commit of the other
// program takes milliseconds, then steady ones until the wait in force (read at every
// attempt) has passed.
int waitForLock(void*, int attempt) {
    static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50};
    constexpr int kSteps = static_cast<int>(std::size(kDelays));
    int waited = 0;
    for (int i = 0; i < std::min(attempt, kSteps); ++i)
        waited += kDelays[i];
    if (attempt > kSteps) waited += (attempt - kSteps) * 100;
    const int delay = attempt < kSteps ? kDelays[attempt] : 100;
    const int limit = busyWaitMs.load(std::memory_order_relaxed);
    if (waited >= limit) return 0;
    sqlite3_sleep(std::min(delay, limit - waited));
    return 1;
}

} // namespace

void setBusyWait(int milliseconds) {
    busyWaitMs.store(milliseconds, std::memory_order_relaxed);
}

int busyWait() {
    return busyWaitMs.load(std::memory_order_relaxed);
}

QString quoteIdentifier(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString quoteLiteral(const QString& text) {
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

Connection::Connection(const QString& mainFile, Mode mode) : mainFile_(mainFile) {
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::Create:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    const int rc = sqlite3_open_v2(mainFile.toUtf8().constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // What the engine said stays in the log; the user reads why in Spanish.
        qCWarning(engineLog).noquote()
            << "código" << rc << lastMessage(db_) << "al abrir" << mainFile;
        sqlite3_close(db_);
        db_ = nullptr;
        throw EngineError(
            QStringLiteral("No se puede abrir el archivo %1: %2").arg(mainFile, openFailure(rc)));
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another program (a second copy, tramvel-admin) may be writing: its lock is waited for
    // rather than refused at once.
    sqlite3_busy_handler(db_, waitForLock, nullptr);
    hardenConnection();
    registerSpanishCollation(db_);
    registerNameMatch(db_);
    applyKey(QStringLiteral("main"));
    // Plain SQLite ignores PRAGMA key silently; only SQLCipher answers cipher_version.
    Statement version(*this, QStringLiteral("PRAGMA cipher_version"));
    if (!version.step() || version.column(0).asText().isEmpty())
        throw EngineError(QStringLiteral(
            "El motor de tablas no cifra los archivos (falta SQLCipher); no se abre la base."));
}

Connection::~Connection() {
    if (db_) sqlite3_close_v2(db_);
}

// Table files may come from outside (a restored archive, an update): the connection refuses
// what a crafted schema could make it do, and checks cells as it reads them.
void Connection::hardenConnection() {
    int on = 0;
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, &on);
    if (on != 1)
        throw EngineError(QStringLiteral("El motor de tablas no admite el modo defensivo."));
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    exec(QStringLiteral("PRAGMA trusted_schema = OFF"));
    exec(QStringLiteral("PRAGMA cell_size_check = ON"));
    exec(QStringLiteral("PRAGMA mmap_size = 0"));
    // Failures reach the user through our own messages and log, not the engine's stderr.
    exec(QStringLiteral("PRAGMA cipher_log_level = NONE"));
    // Files keep SQLCipher's version-3 format, so that outside tools of that generation (the
    // system's sqlcipher shell) still open them with the raw key; the default covers every
    // file attached later too.
    exec(QStringLiteral("PRAGMA cipher_default_compatibility = 3"));
}

void Connection::applyKey(const QString& schema) {
    exec(QStringLiteral("PRAGMA %1.key = \"x'%2'\"")
             .arg(quoteIdentifier(schema), QString::fromLatin1(tableKeyHex())));
}

void Connection::attach(const QString& file, const QString& schema) {
    exec(QStringLiteral("ATTACH DATABASE %1 AS %2 KEY \"x'%3'\"")
             .arg(quoteLiteral(file), quoteIdentifier(schema), QString::fromLatin1(tableKeyHex())));
}

void Connection::exec(const QString& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) raise(rc, sql);
}

void Connection::enlargeCacheForCheck() {
    // The whole file when it fits in 256 MiB, so each page is read and decrypted once.
    const qint64 fileKiB = QFileInfo(mainFile_).size() / 1024;
    const qint64 kib = std::clamp<qint64>(fileKiB + fileKiB / 8 + 1024, 65536, 262144);
    exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kib));
}

std::int64_t Connection::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(db_);
}
int Connection::changes() const {
    return sqlite3_changes(db_);
}
bool Connection::inTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

// The table whose file fails a quick check, or empty. Runs on the raw handle: it is called
// while an error is being reported and must not raise one of its own.
QString Connection::damagedTable() const {
    std::vector<std::string> schemas;
    sqlite3_stmt* list = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA database_list", -1, &list, nullptr) == SQLITE_OK) {
        while (sqlite3_step(list) == SQLITE_ROW)
            schemas.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 1)));
    }
    sqlite3_finalize(list);
    for (const std::string& schema : schemas) {
        if (schema == "temp") continue;
        const QString sql = QStringLiteral("PRAGMA %1.quick_check(1)")
                                .arg(quoteIdentifier(QString::fromStdString(schema)));
        sqlite3_stmt* check = nullptr;
        bool sound =
            sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &check, nullptr) == SQLITE_OK;
        if (sound) {
            sound =
                sqlite3_step(check) == SQLITE_ROW &&
                qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") == 0;
        }
        sqlite3_finalize(check);
        if (!sound) {
            const char* file = sqlite3_db_filename(db_, schema.c_str());
            return QFileInfo(QString::fromUtf8(file ? file : "")).completeBaseName();
        }
    }
    return {};
}

QString Connection::fileOfError() const {
    const QString table = damagedTable();
    return table.isEmpty() ? QFileInfo(mainFile_).completeBaseName() : table;
}

void Connection::raise(int rc, const QString& context) const {
    const QString msg = lastMessage(db_);
    // What the engine said and the statement stay in the log; the user gets Spanish.
    QString statement = context.left(2000);
    statement.replace(QRegularExpression(QStringLiteral("x'[0-9A-Fa-f]{16,}'")),
                      QStringLiteral("x'…'"));
    qCWarning(engineLog).noquote() << "código" << rc << msg << "en" << statement;
    const int primary = rc & 0xff;
    if (msg.contains(QLatin1String(kDetailMarker)))
        throw EngineError(EngineError::DetailRecordsExist,
                          QStringLiteral("Existen registros de detalle; no se puede eliminar."));
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE)
        throw EngineError(EngineError::KeyViolation, QStringLiteral("Violación de clave."));
    if (rc == SQLITE_CONSTRAINT_NOTNULL)
        throw EngineError(EngineError::RequiredField,
                          QStringLiteral("Falta un valor obligatorio: %1")
                              .arg(msg.section(QLatin1Char(':'), 1).trimmed()));
    switch (primary) {
    case SQLITE_NOTADB:
        throw EngineError(
            EngineError::NotATable,
            QStringLiteral(
                "El archivo no es una tabla de la base de datos o su clave no es la correcta."));
    case SQLITE_CORRUPT:
        throw EngineError(EngineError::Damaged,
                          QStringLiteral("La tabla %1 está dañada: use Reparar Base de Datos.")
                              .arg(fileOfError()));
    case SQLITE_FULL:
        throw EngineError(QStringLiteral("No queda espacio en el disco."));
    case SQLITE_IOERR:
        // The disk failed, not a table: reading every file again to name one would only fail
        // again.
        throw EngineError(EngineError::DiskError,
                          QStringLiteral("No se pudo leer o escribir la base de datos en el "
                                         "disco: verifique el disco y vuelva a intentarlo."));
    case SQLITE_CANTOPEN:
        throw EngineError(QStringLiteral(
            "No se puede abrir un archivo de la base de datos: verifique que exista y que se "
            "pueda leer y escribir."));
    case SQLITE_READONLY:
    case SQLITE_PERM:
        throw EngineError(QStringLiteral("La base de datos es de sólo lectura."));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw EngineError(EngineError::Busy, QString::fromUtf8(kBusyMessage));
    case SQLITE_NOMEM:
        throw EngineError(QStringLiteral("No hay memoria suficiente para completar la operación."));
    case SQLITE_CONSTRAINT:
        throw EngineError(QStringLiteral("El registro no cumple las condiciones de la tabla."));
    case SQLITE_TOOBIG:
        throw EngineError(QStringLiteral("Un valor es demasiado grande para la tabla."));
    default:
        throw EngineError(QStringLiteral("Error interno del motor de tablas (código %1).").arg(rc));
    }
}

Statement::Statement(Connection& conn, const QString& sql) : conn_(conn), sql_(sql) {
    const QByteArray utf8 = sql.toUtf8();
    const int rc =
        sqlite3_prepare_v2(conn.handle(), utf8.constData(), utf8.size(), &stmt_, nullptr);
    if (rc != SQLITE_OK) conn_.raise(rc, sql);
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void Statement::bind(int index, const Value& v) {
    int rc = SQLITE_OK;
    if (v.isNull()) {
        rc = sqlite3_bind_null(stmt_, index);
    } else if (v.isInt()) {
        rc = sqlite3_bind_int64(stmt_, index, v.asInt());
    } else if (v.isFloat()) {
        // An infinity or NaN would be stored and then refused by every reader of the table.
        if (!std::isfinite(v.asFloat()))
            throw EngineError(
                QStringLiteral("El valor %1 no es un número que la tabla pueda guardar.")
                    .arg(v.asFloat()));
        rc = sqlite3_bind_double(stmt_, index, v.asFloat());
    } else {
        const QByteArray text =
            v.isDate() ? dateToStored(v.asDate()).toUtf8() : v.asText().toUtf8();
        rc = sqlite3_bind_text(stmt_, index, text.constData(), text.size(), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) conn_.raise(rc, sql_);
}

void Statement::bindAll(const std::vector<Value>& values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        bind(static_cast<int>(i) + 1, values[i]);
}

std::atomic<std::uint64_t> Statement::rowsStepped_{0};

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        rowsStepped_.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(stmt_); // the error code of the step is kept for raise()
    conn_.raise(rc, sql_);
}

void Statement::exec() {
    while (step()) {
    }
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

QString Statement::columnName(int i) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, i));
}

QString Statement::columnDeclType(int i) const {
    const char* t = sqlite3_column_decltype(stmt_, i);
    return t ? QString::fromLatin1(t).toUpper() : QString();
}

std::int64_t Statement::columnInt(int i) const {
    return sqlite3_column_int64(stmt_, i);
}

Value Statement::column(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
        return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt_, i)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(stmt_, i));
    case SQLITE_NULL:
        return {};
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        const QString text = QString::fromUtf8(p, sqlite3_column_bytes(stmt_, i));
        // Every text of every row read passes here: the declared type is compared in place.
        const char* declared = sqlite3_column_decltype(stmt_, i);
        if (declared && qstricmp(declared, "DATE") == 0) {
            const QDate d = dateFromStored(text);
            if (d.isValid()) return Value(d);
        }
        return Value(text);
    }
    }
}

Transaction::Transaction(Connection& conn) : conn_(conn) {
    conn_.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction() {
    rollback();
}

void Transaction::rollback() noexcept {
    if (!done_ && conn_.inTransaction())
        sqlite3_exec(conn_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    done_ = true;
}

void Transaction::commit() {
    conn_.exec(QStringLiteral("COMMIT"));
    done_ = true;
}

Transaction::Outcome Transaction::commit(const std::function<bool()>& stored) {
    try {
        commit();
        return Outcome::Committed;
    } catch (const EngineError& e) {
        if (e.code() != EngineError::DiskError) throw;
        // The engine rolls back what it had not stored; whatever it left open goes too, so
        // that the files are read as they are.
        rollback();
        bool there = false;
        try {
            there = stored();
        } catch (const EngineError&) {
            throw e; // the disk cannot even be read: the commit's own error is the one to tell
        }
        if (!there) throw;
        qCWarning(engineLog) << "el disco falló después de grabar la transacción";
        return Outcome::StoredDespiteDiskError;
    }
}

} // namespace store
