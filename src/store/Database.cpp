// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Database.h"
#include "store/FileProperties.h"
#include "store/IndexCheck.h"
#include "store/OwnFiles.h"

#include "store/EngineError.h"
#include "store/FileSwap.h"
#include "store/FileUpgrade.h"
#include "store/SchemaCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace store {

Q_LOGGING_CATEGORY(checkLog, "tramvel.engine")

namespace {

QString fileError(const QString& path, const QString& why) {
    return QStringLiteral("Archivo %1: %2").arg(QDir::toNativeSeparators(path), why);
}

// Why a file that cannot be read as a table is refused: a schema the engine cannot even
// parse is as foreign as one that differs; another key or no table file is said so; a disk
// that fails is told as such, not blamed on the file.
EngineError unreadable(const EngineError& e, const TableDef& def, const QString& path) {
    // Files held by another program are sound: the user is told to try again, not that a
    // file is wrong.
    if (e.code() == EngineError::Busy) return e;
    if (e.code() == EngineError::Damaged)
        return EngineError(fileError(
            path,
            QStringLiteral("su estructura no es la de la tabla %1 o está dañada.").arg(def.name)));
    if (e.code() == EngineError::NotATable)
        return EngineError(fileError(
            path,
            QStringLiteral("no es una tabla de la base de datos o su clave no es la correcta.")));
    return EngineError(fileError(path, e.message()));
}

// Checks that the attached file holds exactly the catalogue's table with its indexes, as the
// version it states has them; returns that version.
int checkSchema(Connection& conn, const QString& schema, const TableDef& def, const QString& path) {
    try {
        Statement probe(
            conn,
            QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(quoteIdentifier(schema)));
        probe.step();
    } catch (const EngineError& e) {
        throw unreadable(e, def, path);
    }
    try {
        return checkExactSchema(conn, schema, def);
    } catch (const EngineError& e) {
        if (e.code() == EngineError::Busy) throw;
        throw EngineError(fileError(path, e.message()));
    }
}

// Upgrades each file in turn; the observer hears of it once for all.
void upgradeFiles(const std::vector<std::pair<QString, const TableDef*>>& stale) {
    const UpgradeObserver& observer = upgradeObserver();
    if (observer.started) observer.started();
    struct Finish {
        const UpgradeObserver& o;
        ~Finish() {
            if (o.finished) o.finished();
        }
    } finish{observer};
    for (const auto& [path, def] : stale) {
        try {
            upgradeTableFile(path, *def);
        } catch (const EngineError& e) {
            if (e.code() == EngineError::Busy || e.message().startsWith(QStringLiteral("Archivo ")))
                throw;
            throw EngineError(fileError(
                path, QStringLiteral("no se pudo actualizar a la versión de este programa: %1")
                          .arg(e.message())));
        }
    }
}

} // namespace

TableFiles::TableFiles(const QString& directory) : dir_(directory) {
    const QDir d(directory);
    for (const QString& f : d.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const auto [it, added] = byLowerName_.emplace(f.toLower(), d.filePath(f));
        if (!added && f.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive) && findTableDef(f) &&
            clash_.isEmpty())
            clash_ = {QFileInfo(it->second).fileName(), f};
    }
}

void TableFiles::requireNoClash() const {
    if (!clash_.isEmpty())
        throw EngineError(
            QStringLiteral("En %1 hay dos archivos de la misma tabla, %2 y %3, cuyos nombres sólo "
                           "difieren en mayúsculas y minúsculas: deje uno solo.")
                .arg(QDir::toNativeSeparators(dir_), clash_[0], clash_[1]));
}

QString TableFiles::pathOf(const TableDef& t) const {
    const auto it = byLowerName_.find(t.fileName().toLower());
    return it == byLowerName_.end() ? QString() : it->second;
}

bool TableFiles::allPresent() const {
    return missing().isEmpty();
}

bool TableFiles::anyPresent() const {
    for (const TableDef& t : catalog())
        if (!pathOf(t).isEmpty()) return true;
    return false;
}

QStringList TableFiles::missing() const {
    QStringList out;
    for (const TableDef& t : catalog())
        if (pathOf(t).isEmpty()) out << t.fileName();
    return out;
}

Database::Database(const QString& directory, Checks checks) : dir_(directory), checks_(checks) {}

void Database::setDirectory(const QString& directory) {
    if (isOpen())
        throw EngineError(QStringLiteral("No se puede cambiar el directorio de una base abierta."));
    dir_ = directory;
}
Database::~Database() {
    close();
}

QString Database::schemaOf(const TableDef& t) {
    return t.name == mainTableOf(t.group) ? QStringLiteral("main") : t.name;
}

QString Database::qualifiedName(const TableDef& t) const {
    return quoteIdentifier(schemaOf(t)) + QLatin1Char('.') + quoteIdentifier(t.name);
}

Connection& Database::connection(Group g) {
    if (!isOpen()) throw EngineError(QStringLiteral("La base de datos no está abierta."));
    return g == Group::Agent ? *agent_ : *reference_;
}

void Database::open() {
    if (isOpen()) return;
    // A database folder made with the usual mask is closed at its first open.
    closeFolderToOthers(dir_);
    shareNewFilesWithGroupOf(dir_);
    // A restore or update killed while it swapped files is finished or undone first.
    recoverInterruptedSwap(dir_);
    const TableFiles files(dir_);
    files.requireNoClash();
    const QStringList missing = files.missing();
    if (!missing.isEmpty())
        throw EngineError(
            QStringLiteral("Faltan archivos de la base de datos en %1: %2")
                .arg(QDir::toNativeSeparators(dir_), missing.join(QStringLiteral(", "))));
    auto agent = openGroup(Group::Agent, files);
    auto reference = openGroup(Group::Reference, files);
    if (checks_ == Checks::On) installReferenceChecks(*agent);
    agent_ = std::move(agent);
    reference_ = std::move(reference);
}

void Database::close() {
    reference_.reset();
    agent_.reset();
}

std::unique_ptr<Connection> Database::openGroup(Group g, const TableFiles& files,
                                                bool upgradeAllowed) {
    const TableDef& mainDef = tableDef(mainTableOf(g));
    const QString mainPath = files.pathOf(mainDef);
    std::unique_ptr<Connection> conn;
    try {
        conn = std::make_unique<Connection>(mainPath, Connection::Mode::ReadWrite);
    } catch (const EngineError& e) {
        if (e.code() == EngineError::Busy) throw;
        throw EngineError(fileError(mainPath, e.message()));
    }
    // Files of an earlier version are upgraded once all of the group proved sound, each on a
    // connection of its own; then the group is opened again.
    std::vector<std::pair<QString, const TableDef*>> stale;
    if (checkSchema(*conn, QStringLiteral("main"), mainDef, mainPath) < mainDef.newestVersion())
        stale.emplace_back(mainPath, &mainDef);
    for (const TableDef& t : catalog()) {
        if (t.group != g || t.name == mainDef.name) continue;
        const QString path = files.pathOf(t);
        try {
            conn->attach(path, t.name);
        } catch (const EngineError& e) {
            throw unreadable(e, t, path);
        }
        if (checkSchema(*conn, t.name, t, path) < t.newestVersion()) stale.emplace_back(path, &t);
    }
    if (!stale.empty()) {
        if (!upgradeAllowed)
            throw EngineError(fileError(stale.front().first,
                                        QStringLiteral("sigue en una versión anterior después de "
                                                       "actualizarlo.")));
        conn.reset();
        upgradeFiles(stale);
        return openGroup(g, files, false);
    }
    // Only after every file proved readable: settings that make each commit durable.
    for (const TableDef& t : catalog()) {
        if (t.group != g) continue;
        const QString schema = quoteIdentifier(schemaOf(t));
        conn->exec(QStringLiteral("PRAGMA %1.journal_mode = DELETE").arg(schema));
        conn->exec(QStringLiteral("PRAGMA %1.synchronous = FULL").arg(schema));
    }
    return conn;
}

// Rows that other rows refer to cannot be deleted. The checks live in temporary triggers of
// the connection, so they span attached files and never change the files themselves.
void Database::installReferenceChecks(Connection& conn) {
    for (const TableDef& master : catalog()) {
        for (const ReferenceDef& ref : master.referencedBy) {
            const TableDef& detail = tableDef(ref.detailTable);
            conn.exec(
                QStringLiteral(
                    "CREATE TEMP TRIGGER %1 BEFORE DELETE ON %2 WHEN EXISTS (SELECT 1 FROM %3 "
                    "WHERE %4 = OLD.%5) BEGIN SELECT RAISE(ABORT, "
                    "'TRAMVEL_DETAIL_RECORDS_EXIST'); END")
                    .arg(quoteIdentifier(QStringLiteral("ri_%1_%2").arg(master.name, detail.name)),
                         qualifiedName(master), qualifiedName(detail),
                         quoteIdentifier(ref.detailColumn), quoteIdentifier(ref.masterColumn)));
        }
    }
}

void Database::prepareEmptyDirectory(const QString& directory) {
    if (!QDir().mkpath(directory))
        throw EngineError(QStringLiteral("No se puede crear el directorio %1.")
                              .arg(QDir::toNativeSeparators(directory)));
    if (TableFiles(directory).anyPresent())
        throw EngineError(QStringLiteral("El directorio %1 ya contiene archivos de tablas.")
                              .arg(QDir::toNativeSeparators(directory)));
}

void Database::createFiles(const QString& directory) {
    prepareEmptyDirectory(directory);
    for (const TableDef& t : catalog()) {
        const QString path = QDir(directory).filePath(t.fileName());
        Connection conn(path, Connection::Mode::Create);
        conn.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
        conn.exec(QStringLiteral("PRAGMA synchronous = FULL"));
        Transaction tx(conn);
        createTableSchema(conn, t);
        tx.commit();
    }
}

void Database::recoverFile(const QString& path) noexcept {
    try {
        Connection conn(path, Connection::Mode::ReadWrite);
        // The first read of the file takes its shared lock, which rolls a hot journal back.
        Statement read(conn, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        read.step();
    } catch (const EngineError& e) {
        qCWarning(checkLog).noquote() << path << e.message();
    }
}

void Database::verifyFile(const QString& path, const TableDef& def, bool fullIntegrity) {
    if (const QString why = notRegularReason(path); !why.isEmpty())
        throw EngineError(fileError(path, why + QLatin1Char('.')));
    try {
        Connection conn(path, Connection::Mode::ReadOnly);
        checkSchema(conn, QStringLiteral("main"), def, path);
        if (const QString why = fileSettingsProblem(conn, path); !why.isEmpty())
            throw EngineError(fileError(path, why));
        if (fullIntegrity) {
            const TableFileProblem problem = tableFileProblem(conn, def);
            if (problem.kind == TableFileProblem::Kind::Values)
                throw EngineError(fileError(path, problem.detail));
            if (!problem.sound()) {
                qCWarning(checkLog).noquote() << path << problem.detail;
                throw EngineError(fileError(path, QStringLiteral("está dañado.")));
            }
        }
    } catch (const EngineError& e) {
        if (e.message().startsWith(QStringLiteral("Archivo "))) throw;
        throw EngineError(fileError(path, e.message()));
    }
}

} // namespace store
