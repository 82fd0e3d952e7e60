// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/Repair.h"
#include "store/FileSync.h"
#include "store/OwnFiles.h"

#include "maintenance/ArchiveError.h"
#include "maintenance/Backup.h"
#include "maintenance/FileCopy.h"
#include "store/Catalog.h"
#include "store/Connection.h"
#include "store/Database.h"
#include "store/EngineError.h"
#include "store/FileSwap.h"
#include "store/IndexCheck.h"
#include "store/SchemaCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <future>
#include <limits>
#include <optional>

namespace maintenance {

namespace {

using store::Connection;
using store::EngineError;
using store::Statement;

// The new file of the table being rebuilt, beside the old one.
constexpr const char* kFreshFile = ".tramvel-reparacion.DB";
// Past the last row id a damaged file still tells, rows are looked for this far.
constexpr std::int64_t kSearchBeyond = 4096;

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

void removeFile(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

std::optional<std::int64_t> readNumber(Connection& conn, const QString& sql) {
    try {
        Statement s(conn, sql);
        if (s.step() && !s.column(0).isNull()) return s.columnInt(0);
    } catch (const EngineError&) {
    }
    return std::nullopt;
}

// The catalogue's columns in the file's table, and whether its schema is exactly the
// catalogue's. Throws EngineError when the structure cannot be read or lacks a column.
bool readStructure(const QString& path, const store::TableDef& def) {
    Connection old(path, Connection::Mode::ReadOnly);
    Statement info(old,
                   QStringLiteral("PRAGMA main.table_info(%1)").arg(store::quoteLiteral(def.name)));
    QStringList columns;
    while (info.step())
        columns << info.column(1).asText().toLower();
    for (const store::ColumnDef& c : def.columns)
        if (!columns.contains(c.name.toLower()))
            throw EngineError(QStringLiteral("falta la columna %1").arg(c.name));
    try {
        store::checkExactSchema(old, QStringLiteral("main"), def);
        return true;
    } catch (const EngineError&) {
        return false;
    }
}

// Copies every row of the old table that can be read, skipping what cannot: a range of row
// ids that fails is read from both ends, and what lies between is split in halves until the
// unreadable row ids are single. The engine refuses every read of a connection after a page
// failed its check, so the old file is opened again after each failure.
class RowRescue {
public:
    RowRescue(const QString& oldPath, Connection& conn, const store::TableDef& def)
        : oldPath_(oldPath), conn_(conn) {
        QStringList names, marks;
        for (const store::ColumnDef& c : def.columns) {
            names << store::quoteIdentifier(c.name);
            marks << QStringLiteral("?");
        }
        const QString table = store::quoteIdentifier(def.name);
        select_ = QStringLiteral("SELECT rowid, %1 FROM main.%2 WHERE rowid BETWEEN ?1 AND ?2 "
                                 "ORDER BY rowid %3")
                      .arg(names.join(u','), table);
        insert_.emplace(conn, QStringLiteral("INSERT OR IGNORE INTO main.%1 (%2) VALUES (%3)")
                                  .arg(table, names.join(u','), marks.join(u',')));
        columns_ = static_cast<int>(def.columns.size());
        reopen();
    }

    void scan(std::int64_t from, std::int64_t to) {
        if (from > to) return;
        std::int64_t low = from - 1;
        if (read(true, from, to, low)) return;
        std::int64_t high = to + 1;
        if (read(false, low + 1, to, high)) return;
        const std::int64_t first = low + 1, last = high - 1;
        if (last - first < 1) {
            unreadable_ += last - first + 1;
            return;
        }
        const std::int64_t middle = first + (last - first) / 2;
        scan(first, middle);
        scan(middle + 1, last);
    }

    void readOnce(std::int64_t from, std::int64_t to) {
        std::int64_t reached = 0;
        read(true, from, to, reached);
    }

    std::int64_t saved() const { return saved_; }
    std::int64_t unreadable() const { return unreadable_; }

private:
    void reopen() {
        up_.reset();
        down_.reset();
        reader_ = std::make_unique<Connection>(oldPath_, Connection::Mode::ReadOnly);
        up_.emplace(*reader_, select_.arg(QStringLiteral("ASC")));
        down_.emplace(*reader_, select_.arg(QStringLiteral("DESC")));
    }

    // Reads [from, to] upwards or downwards, inserting each row; false when a page failed,
    // with `reached` the last row id read.
    bool read(bool upwards, std::int64_t from, std::int64_t to, std::int64_t& reached) {
        Statement& s = upwards ? *up_ : *down_;
        s.reset();
        s.bind(1, store::Value(from));
        s.bind(2, store::Value(to));
        try {
            while (s.step()) {
                reached = s.columnInt(0);
                insert_->reset();
                for (int i = 0; i < columns_; ++i)
                    insert_->bind(i + 1, s.column(i + 1));
                insert_->exec();
                saved_ += conn_.changes();
            }
            return true;
        } catch (const EngineError&) {
            // A page that fails its check answers as damaged, or as a plain engine error.
            reopen();
            return false;
        }
    }

    QString oldPath_, select_;
    Connection& conn_;
    std::unique_ptr<Connection> reader_;
    std::optional<Statement> up_, down_, insert_;
    int columns_ = 0;
    std::int64_t saved_ = 0, unreadable_ = 0;
};

QStringList indexNames(const QString& path, const store::TableDef& def) {
    QStringList names;
    try {
        Connection conn(path, Connection::Mode::ReadOnly);
        Statement list(
            conn, QStringLiteral("PRAGMA main.index_list(%1)").arg(store::quoteLiteral(def.name)));
        while (list.step())
            names << list.column(1).asText();
    } catch (const EngineError&) {
    }
    return names;
}

// The rows of the small tables that share the table's file, each read as far as it can be;
// a row that cannot be read is left behind, as in the table itself.
void copyCompanions(const QString& old, Connection& conn, const store::TableDef& def) {
    for (const store::TableDef& c : def.companions) {
        QStringList names, marks;
        for (const store::ColumnDef& col : c.columns) {
            names << store::quoteIdentifier(col.name);
            marks << QStringLiteral("?");
        }
        try {
            Connection reader(old, Connection::Mode::ReadOnly);
            Statement read(
                reader, QStringLiteral("SELECT %1 FROM main.%2")
                            .arg(names.join(QStringLiteral(", ")), store::quoteIdentifier(c.name)));
            Statement write(conn, QStringLiteral("INSERT OR REPLACE INTO main.%1 (%2) VALUES (%3)")
                                      .arg(store::quoteIdentifier(c.name),
                                           names.join(QStringLiteral(", ")),
                                           marks.join(QStringLiteral(", "))));
            while (read.step()) {
                write.reset();
                for (int i = 0; i < read.columnCount(); ++i)
                    write.bind(i + 1, read.column(i));
                write.exec();
            }
        } catch (const EngineError&) {
            // An old file of an earlier version has no such table; a damaged one keeps what
            // was read before the damage.
        }
    }
}

struct Rebuilt {
    std::int64_t saved = 0;
    std::int64_t lost = 0;
    bool lostKnown = true; // the old file told its row count
};

// Builds the new file from the old one.
Rebuilt buildFresh(const QString& fresh, const QString& old, const store::TableDef& def,
                   bool clean) {
    removeFile(fresh);
    Connection conn(fresh, Connection::Mode::Create);
    conn.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    conn.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    const QString table = store::quoteIdentifier(def.name);
    const QString countNew = QStringLiteral("SELECT count(*) FROM main.%1").arg(table);
    if (clean) {
        conn.attach(old, QStringLiteral("viejo"));
        conn.exec(QStringLiteral("SELECT sqlcipher_export('main', 'viejo')"));
        // The copy is of the old file's version; the new file is made at the newest.
        store::Transaction tx(conn);
        for (const QString& sql :
             def.upgradeSql(store::fileVersion(conn, QStringLiteral("viejo")), def.newestVersion()))
            conn.exec(sql);
        conn.exec(QStringLiteral("PRAGMA main.user_version = %1").arg(def.newestVersion()));
        tx.commit();
        return {readNumber(conn, countNew).value_or(0), 0, true};
    }
    // The damaged file is read on connections of its own, each opened afresh, which keeps its
    // errors out of the new file's transaction.
    const auto readOld = [&old](const QString& sql) {
        Connection reader(old, Connection::Mode::ReadOnly);
        return readNumber(reader, sql);
    };
    const std::optional<std::int64_t> before =
        readOld(QStringLiteral("SELECT count(*) FROM main.%1").arg(table));
    std::optional<std::int64_t> top =
        readOld(QStringLiteral("SELECT max(rowid) FROM main.%1").arg(table));
    // The path to the last rows may be what is damaged; an index holds every row id too.
    for (const QString& index : indexNames(old, def))
        if (!top)
            top = readOld(QStringLiteral("SELECT max(rowid) FROM main.%1 INDEXED BY %2")
                              .arg(table, store::quoteIdentifier(index)));
    const std::int64_t sequence =
        readOld(QStringLiteral("SELECT max(seq) FROM main.sqlite_sequence WHERE name = %1")
                    .arg(store::quoteLiteral(def.name)))
            .value_or(0);
    store::Transaction tx(conn);
    store::createTableSchema(conn, def);
    copyCompanions(old, conn, def);
    RowRescue rescue(old, conn, def);
    // The program never writes row ids below 1; whatever a file holds there is read in one
    // try, without a search.
    rescue.readOnce(std::numeric_limits<std::int64_t>::min(), 0);
    const std::int64_t last =
        top ? *top : std::max(sequence, static_cast<std::int64_t>(0)) + kSearchBeyond;
    rescue.scan(1, last);
    if (def.hasAutoInc() && sequence > 0)
        conn.exec(
            QStringLiteral("UPDATE main.sqlite_sequence SET seq = max(seq, %1) WHERE name = %2")
                .arg(sequence)
                .arg(store::quoteLiteral(def.name)));
    tx.commit();
    const std::int64_t saved = readNumber(conn, countNew).value_or(rescue.saved());
    if (!before) return {saved, rescue.unreadable(), false};
    return {saved, std::max<std::int64_t>(0, *before - saved), true};
}

} // namespace

const QStringList& repairOrder() {
    static const QStringList order = {
        QStringLiteral("TOPERACIONES"),
        QStringLiteral("TACTIVIDADES"),
        QStringLiteral("TACTIVIDADES_AGENTES"),
        QStringLiteral("TAGENTES"),
        QStringLiteral("TAVALUOS_AUTOMOTORES"),
        QStringLiteral("TDECL_JURADAS"),
        QStringLiteral("TINTERVINIENTES"),
        QStringLiteral("TRETENIDOS"),
        QStringLiteral("TMESES"),
        QStringLiteral("TPARAMETROS"),
        QStringLiteral("TTIPOS_AUTOMOTORES"),
        QStringLiteral("TIMPUESTO_X_TABLA"),
        QStringLiteral("TCOEFICIENTE_X_INDICE"),
        QStringLiteral("TVALORES_INDICES_ACT"),
        QStringLiteral("TCOTIZACIONES_MONEDAS"),
        QStringLiteral("TOPERACIONES_temp"),
        QStringLiteral("TINTERVINIENTES_temp"),
    };
    return order;
}

QString savedCopiesDirectory(const QString& databaseDir) {
    const QString dir = entryIgnoringCase(databaseDir, QStringLiteral("Back"));
    if (!QDir().mkpath(dir))
        throw ArchiveError(QStringLiteral("No se puede crear la carpeta %1.").arg(native(dir)));
    return dir;
}

namespace {

// Opens the file with the key and reads its schema: empty when it opens, else the damage that
// stops it. Throws ArchiveError when the file is missing or is not a table file.
QStringList probeTableFile(const QString& path) {
    if (const QString why = store::notRegularReason(path); why == QLatin1String("no existe"))
        throw ArchiveError(QStringLiteral("falta el archivo %1.").arg(native(path)));
    else if (!why.isEmpty())
        throw ArchiveError(QStringLiteral("%1: %2.").arg(native(path), why));
    try {
        Connection conn(path, Connection::Mode::ReadOnly);
        Statement probe(conn, QStringLiteral("SELECT count(*) FROM main.sqlite_master"));
        probe.step();
    } catch (const EngineError& e) {
        if (e.code() == EngineError::Damaged) return {e.message()};
        throw ArchiveError(QStringLiteral("%1: %2").arg(native(path), e.message()));
    }
    return {};
}

// The damage the whole check finds in a file that opened with the key. A sound file is proved
// sound in one pass over each index; the engine's integrity_check, which looks every row up in
// each index, lists what is wrong only in a file that is not.
QStringList integrityProblems(const QString& path, const store::TableDef& def) {
    QString found;
    try {
        Connection conn(path, Connection::Mode::ReadOnly);
        const store::TableFileProblem problem = store::tableFileProblem(conn, def);
        if (problem.sound()) return {};
        if (problem.kind == store::TableFileProblem::Kind::Values) return {problem.detail};
        found = problem.detail;
    } catch (const EngineError& e) {
        // The listing below says what could not be read.
        found = e.message();
    }
    QStringList problems;
    try {
        Connection conn(path, Connection::Mode::ReadOnly);
        conn.enlargeCacheForCheck();
        Statement check(conn, QStringLiteral("PRAGMA main.integrity_check(100)"));
        while (check.step()) {
            const QString line = check.column(0).asText();
            if (line != QLatin1String("ok"))
                problems << line.split(u'\n', Qt::SkipEmptyParts).join(QStringLiteral("; "));
        }
    } catch (const EngineError& e) {
        problems << QStringLiteral("páginas ilegibles (%1)").arg(e.message());
    }
    if (problems.isEmpty()) problems << found;
    return problems;
}

} // namespace

QStringList verifyTableFile(const QString& path, const store::TableDef& def) {
    store::Database::recoverFile(path);
    const QStringList early = probeTableFile(path);
    if (!early.isEmpty()) return early;
    // A file the program could not open (another schema, encoding or journal, an empty file)
    // is not sound however whole its pages are.
    try {
        store::Database::verifyFile(path, def, false);
    } catch (const EngineError& e) {
        if (e.code() == EngineError::Busy) throw;
        return {e.message()};
    }
    return integrityProblems(path, def);
}

QString TableRepair::summary() const {
    if (!repaired) return QStringLiteral("%1: no reparada: %2").arg(table, failure);
    if (problems.isEmpty() && rowsLost == 0)
        return QStringLiteral("%1: sana, reconstruida (%2 registros).").arg(table).arg(rowsSaved);
    if (!lostKnown)
        return QStringLiteral("%1: dañada, reconstruida: %2 registros salvados; no se sabe "
                              "cuántos se perdieron.")
            .arg(table)
            .arg(rowsSaved);
    return QStringLiteral("%1: dañada, reconstruida: %2 registros salvados, %3 perdidos.")
        .arg(table)
        .arg(rowsSaved)
        .arg(rowsLost);
}

TableRepair repairTable(const QString& databaseDir, const QString& table) {
    TableRepair r;
    r.table = table;
    const store::TableDef& def = store::tableDef(table);
    // Files a killed restore, update or write left are first put as an open would put them:
    // the swap finished or undone, the interrupted transaction rolled back.
    try {
        store::recoverInterruptedSwap(databaseDir);
    } catch (const EngineError& e) {
        r.failure = e.message();
        return r;
    }
    const QString path = store::TableFiles(databaseDir).pathOf(def);
    if (!path.isEmpty()) store::Database::recoverFile(path);
    if (path.isEmpty()) {
        r.failure = QStringLiteral("falta el archivo %1.").arg(def.fileName());
        return r;
    }
    QStringList early;
    try {
        early = probeTableFile(path);
    } catch (const ArchiveError& e) {
        r.failure = e.message();
        return r;
    }
    // The whole check of the old file runs beside the copy of its rows: both only read it,
    // and the copy is kept only if the check finds the file sound.
    std::future<QStringList> check =
        early.isEmpty() ? std::async(std::launch::async, integrityProblems, path, std::cref(def))
                        : std::async(std::launch::deferred, [early] { return early; });
    const auto finishCheck = [&] {
        if (!check.valid()) return;
        r.problems = check.get();
        r.checked = true;
    };
    bool exact = false;
    try {
        exact = readStructure(path, def);
    } catch (const EngineError& e) {
        finishCheck();
        r.structureUnreadable = true;
        r.failure =
            QStringLiteral("no se pudo leer la estructura de la tabla (%1).").arg(e.message());
        return r;
    }
    const QString fresh = QDir(databaseDir).filePath(QLatin1String(kFreshFile));
    try {
        copyFileWhole(
            path, QDir(savedCopiesDirectory(databaseDir)).filePath(table + QStringLiteral(".db")));
        bool built = false;
        Rebuilt rebuilt;
        if (exact && early.isEmpty()) {
            try {
                rebuilt = buildFresh(fresh, path, def, true);
                built = true;
            } catch (const EngineError&) {
                // A damaged page stopped the plain copy; the check says what it is.
            }
        }
        finishCheck();
        const bool clean = exact && r.problems.isEmpty();
        if (!(built && clean)) rebuilt = buildFresh(fresh, path, def, clean);
        r.rowsSaved = rebuilt.saved;
        r.rowsLost = rebuilt.lost;
        r.lostKnown = rebuilt.lostKnown;
        // An empty table in place of one whose rows are all unreadable would only lose what
        // a better tool might still recover from the old file.
        if (r.rowsSaved == 0 && r.rowsLost > 0)
            throw ArchiveError(
                r.lostKnown ? QStringLiteral("no se pudo leer ninguno de sus %1 registros; la "
                                             "tabla quedó como estaba.")
                                  .arg(r.rowsLost)
                            : QStringLiteral("no se pudo leer ninguno de sus registros; la tabla "
                                             "quedó como estaba."));
        // The engine wrote the new file's rows and indexes in one transaction, so only its
        // structure is checked again: reading every page back right after writing it would
        // read the system's cache, not the disk, and prove nothing more.
        store::Database::verifyFile(fresh, def, false);
        store::writePoint();
        if (std::rename(QFile::encodeName(fresh).constData(),
                        QFile::encodeName(path).constData()) != 0)
            throw ArchiveError(QStringLiteral("no se pudo reemplazar %1.").arg(native(path)));
        store::syncDirectory(databaseDir);
        r.repaired = true;
    } catch (const ArchiveError& e) {
        r.failure = e.message();
    } catch (const EngineError& e) {
        r.failure = e.message();
    }
    finishCheck();
    removeFile(fresh);
    return r;
}

void removeRepairLeftovers(const QString& databaseDir) {
    removeFile(QDir(databaseDir).filePath(QLatin1String(kFreshFile)));
}

} // namespace maintenance
