#include "maintenance/Backup.h"
#include "store/FileSync.h"

#include "maintenance/ArchiveError.h"
#include "maintenance/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <future>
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
        store::syncFile(path_);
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
    return QDir(databaseDir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

void writeVerifiedArchive(const QString& databaseDir, const QString& archivePath,
                          const Progress& progress, Cores cores) {
    const QStringList files = databaseFileSet(databaseDir);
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
    // The archive goes down to the disk while it is read back from the system's cache.
    auto synced =
        std::async(std::launch::async, [&temporary] { store::syncFile(temporary.path()); });
    checkWritten(temporary.path(), databaseDir, files, cores);
    synced.get();
    temporary.renameTo(archivePath);
    if (progress) progress(static_cast<int>(files.size()), static_cast<int>(files.size()));
}

QString backupDatabase(const QString& databaseDir, const QString& destinationDir,
                       const QDate& today, const Progress& progress) {
    if (!QDir().mkpath(destinationDir))
        throw ArchiveError(
            QStringLiteral("No se puede crear el directorio %1.").arg(native(destinationDir)));
    const QString path = QDir(destinationDir).filePath(backupArchiveName(today));
    writeVerifiedArchive(databaseDir, path, progress);
    return path;
}

} // namespace maintenance
