// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/Backup.h"
#include "store/EngineError.h"
#include "store/FileSync.h"
#include "store/OwnFiles.h"

#include "maintenance/ArchiveError.h"
#include "maintenance/FileCopy.h"
#include "maintenance/Restore.h"
#include "maintenance/Zip.h"
#include "store/Catalog.h"
#include "store/Connection.h"
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <future>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

namespace maintenance {

namespace {

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Removes the temporary archive unless it was renamed into place.
class TemporaryArchive {
public:
    explicit TemporaryArchive(const QString& finalPath)
        : path_(QFileInfo(finalPath).dir().filePath(
              QStringLiteral(".%1.parcial").arg(QFileInfo(finalPath).fileName()))) {
        QFile::remove(path_);
    }
    ~TemporaryArchive() {
        if (!kept_) QFile::remove(path_);
    }
    TemporaryArchive(const TemporaryArchive&) = delete;
    TemporaryArchive& operator=(const TemporaryArchive&) = delete;
    const QString& path() const { return path_; }
    void renameTo(const QString& finalPath) {
        if (::rename(QFile::encodeName(path_).constData(),
                     QFile::encodeName(finalPath).constData()) != 0)
            throw ArchiveError(QStringLiteral("No se puede crear %1: %2")
                                   .arg(native(finalPath), store::systemErrorText(errno)));
        kept_ = true;
        store::syncDirectory(QFileInfo(finalPath).path());
    }

private:
    QString path_;
    bool kept_ = false;
};

// Entries `indices` of the archive against their sources: size, the CRC of the source's
// bytes, and the entry read back whole under its own CRC.
void checkEntries(const QString& archivePath, const QString& databaseDir, const QStringList& files,
                  const std::vector<std::uint64_t>& indices) {
    const ZipReader reader(archivePath);
    for (const std::uint64_t i : indices) {
        const ZipEntry e = reader.entry(i);
        const QString source = QDir(databaseDir).filePath(e.name);
        if (!files.contains(e.name) ||
            e.size != static_cast<std::uint64_t>(QFileInfo(source).size()) ||
            e.crc != fileCrc32(source))
            throw ArchiveError(QStringLiteral("La copia %1 no coincide con el archivo %2.")
                                   .arg(native(archivePath), e.name));
        std::uint64_t read = 0;
        reader.read(i, e.size, [&read](const char*, std::size_t n) { read += n; });
        if (read != e.size)
            throw ArchiveError(QStringLiteral("La copia %1 no coincide con el archivo %2.")
                                   .arg(native(archivePath), e.name));
    }
}

// The check reads every source and the whole archive once more, CRC and all: with a core to
// spare the entries are shared by size between two threads.
void checkWritten(const QString& archivePath, const QString& databaseDir, const QStringList& files,
                  Cores cores) {
    std::vector<std::uint64_t> sizes;
    {
        const ZipReader reader(archivePath);
        if (reader.count() != static_cast<std::uint64_t>(files.size()))
            throw ArchiveError(QStringLiteral("La copia %1 no contiene todos los archivos.")
                                   .arg(native(archivePath)));
        for (std::uint64_t i = 0; i < reader.count(); ++i)
            sizes.push_back(reader.entry(i).size);
    }
    std::vector<std::uint64_t> bySize(sizes.size());
    std::iota(bySize.begin(), bySize.end(), 0);
    std::sort(bySize.begin(), bySize.end(),
              [&sizes](std::uint64_t a, std::uint64_t b) { return sizes[a] > sizes[b]; });
    const bool twoThreads = cores == Cores::All && std::thread::hardware_concurrency() > 1;
    std::vector<std::uint64_t> mine, other;
    std::uint64_t mineBytes = 0, otherBytes = 0;
    for (const std::uint64_t i : bySize) {
        const bool toMine = !twoThreads || mineBytes <= otherBytes;
        (toMine ? mine : other).push_back(i);
        (toMine ? mineBytes : otherBytes) += sizes[i];
    }
    auto second = std::async(std::launch::async, [&] {
        if (!other.empty()) checkEntries(archivePath, databaseDir, files, other);
    });
    checkEntries(archivePath, databaseDir, files, mine);
    second.get();
}

} // namespace

QString backupArchiveName(const QDate& day) {
    return QStringLiteral("KORVANDB-%1.zip").arg(day.toString(QStringLiteral("dd-MM-yyyy")));
}

QString previousSetArchiveName(const QDateTime& moment) {
    return QStringLiteral("KORVANDB-previo-%1.zip")
        .arg(moment.toString(QStringLiteral("dd-MM-yyyy-HHmmss")));
}

QString defaultBackupDirectory(const QString& databaseDir) {
    return QDir(databaseDir).filePath(QStringLiteral("Respaldo"));
}

QStringList databaseFileSet(const QString& databaseDir) {
    QStringList tables =
        QDir(databaseDir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    tables.removeIf([](const QString& name) { return !store::tableOfFileName(name); });
    return tables;
}

namespace {

// Every table of the directory held still for as long as it lives: one read transaction
// over every file of both connections, so that no other program commits while the files are
// copied (a writer waits for it). Opening the database first does what the program's open
// does: an interrupted swap is finished or undone and every file is read, which rolls back
// the transaction that a kill left in its journal.
class StillDatabase {
public:
    explicit StillDatabase(const QString& dir) : db_(dir) {
        db_.open();
        for (const store::Group g : {store::Group::Agent, store::Group::Reference}) {
            // One statement takes the shared lock of every file in the order a writer's
            // commit takes its exclusive ones, so that neither waits for the other forever.
            QStringList reads;
            for (const store::TableDef& t : store::catalog())
                if (t.group == g)
                    reads << QStringLiteral("(SELECT count(*) FROM %1.sqlite_master)")
                                 .arg(store::quoteIdentifier(store::Database::schemaOf(t)));
            store::Connection& conn = db_.connection(g);
            conn.exec(QStringLiteral("BEGIN"));
            store::Statement(conn, QStringLiteral("SELECT ") + reads.join(QStringLiteral(", ")))
                .step();
        }
    }
    ~StillDatabase() {
        for (const store::Group g : {store::Group::Agent, store::Group::Reference})
            rollbackQuietly(db_.connection(g));
    }
    StillDatabase(const StillDatabase&) = delete;
    StillDatabase& operator=(const StillDatabase&) = delete;

private:
    static void rollbackQuietly(store::Connection& c) noexcept {
        try {
            c.exec(QStringLiteral("ROLLBACK"));
        } catch (...) { // closing the connection ends the transaction anyway
        }
    }
    store::Database db_;
};

// Where a backup copies the files it archives, inside the database directory.
constexpr const char* kSnapshot = ".tramvel-respaldo";

// Copies `from` to `to` and hands back the source, still open.
std::unique_ptr<QFile> copyKeepingOpen(const QString& from, const QString& to) {
    auto in = std::make_unique<QFile>();
    QFile out(to);
    const auto failed = [&](const QFile& file) {
        return ArchiveError(QStringLiteral("No se puede copiar %1: %2.")
                                .arg(native(from), store::fileErrorText(file, errno)));
    };
    try {
        store::openRegularFile(*in, from);
    } catch (const store::EngineError& e) {
        throw ArchiveError(QStringLiteral("No se puede copiar %1").arg(e.message()));
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) throw failed(out);
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in->read(chunk.data(), chunk.size());
        if (n < 0) throw failed(*in);
        if (n == 0) break;
        if (out.write(chunk.constData(), n) != n) throw failed(out);
    }
    if (!out.flush()) throw failed(out);
    return in;
}

// What earlier backups into `dir` left when they were stopped: our temporary archives and
// the archiver's own temporaries beside them.
void removeLeftovers(const QString& dir) {
    const QDir d(dir);
    for (const QString& f :
         d.entryList({QStringLiteral(".KORVANDB-*.zip.parcial*")}, QDir::Files | QDir::Hidden))
        QFile::remove(d.filePath(f));
}

void writeArchive(const QString& databaseDir, const QStringList& files, const QString& archivePath,
                  const Progress& progress, Cores cores,
                  const std::function<void(const QString&)>& alsoCheck) {
    if (files.isEmpty())
        throw ArchiveError(QStringLiteral("El directorio %1 no contiene archivos que respaldar.")
                               .arg(native(databaseDir)));
    TemporaryArchive temporary(archivePath);
    {
        ZipWriter writer(temporary.path());
        for (const QString& f : files)
            writer.addFile(f, QDir(databaseDir).filePath(f));
        const int total = static_cast<int>(files.size());
        writer.close([&](double fraction) {
            if (progress) progress(static_cast<int>(fraction * total), total);
        });
    }
    // The check reads what the disk holds, not the pages the system still keeps.
    store::syncFileToMedium(temporary.path());
    checkWritten(temporary.path(), databaseDir, files, cores);
    if (alsoCheck) alsoCheck(temporary.path());
    temporary.renameTo(archivePath);
    if (progress) progress(static_cast<int>(files.size()), static_cast<int>(files.size()));
}

} // namespace

void writeVerifiedArchive(const QString& databaseDir, const QString& archivePath,
                          const Progress& progress, Cores cores) {
    writeArchive(databaseDir, databaseFileSet(databaseDir), archivePath, progress, cores, {});
}

QString backupDatabase(const QString& databaseDir, const QString& destinationDir,
                       const QDate& today, const Progress& progress) {
    if (!QDir().mkpath(destinationDir))
        throw ArchiveError(
            QStringLiteral("No se puede crear el directorio %1.").arg(native(destinationDir)));
    removeLeftovers(destinationDir);
    const QString path = QDir(destinationDir).filePath(backupArchiveName(today));
    // The files are copied while every table is held still, and archived from the copies
    // once the other programs may write again.
    const StagingFolder snapshot(databaseDir, QLatin1String(kSnapshot));
    QStringList files = databaseFileSet(databaseDir);
    {
        // Closing any descriptor of a file drops the locks the process holds on it, so the
        // sources stay open until the tables are let go.
        std::vector<std::unique_ptr<QFile>> sources;
        const StillDatabase still(databaseDir);
        // Held still, no journal of the directory is one to roll back: a writer's journal is
        // not a table file and stays out with the transaction it holds.
        files = databaseFileSet(databaseDir);
        for (const QString& f : files)
            sources.push_back(
                copyKeepingOpen(QDir(databaseDir).filePath(f), QDir(snapshot.path()).filePath(f)));
    }
    // Verified means that a restore accepts it: the restore's own check of the archive.
    writeArchive(snapshot.path(), files, path, progress, Cores::All,
                 [&](const QString& written) { checkArchive(written, databaseDir); });
    return path;
}

} // namespace maintenance
