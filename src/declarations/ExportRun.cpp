// SPDX-License-Identifier: GPL-3.0-or-later
#include "declarations/ExportRun.h"
#include "declarations/ExportMarks.h"

#include "declarations/ExportFile.h"
#include "store/TDModulo.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace declarations {

namespace {

// TOperaciones shows only the declaration's operations while this lives.
class OperationsFilter {
public:
    // The filter is switched off before it is replaced, then switched on and refreshed, so the
    // table shows only the key's rows from then on.
    OperationsFilter(store::Table& operations, const DeclarationKey& key) : t_(operations) {
        t_.setFiltered(false);
        t_.setFilter(QStringLiteral("AGENTE_ID = %1 AND ANIO = %2 AND ANTICIPO = %3")
                         .arg(key.agenteId)
                         .arg(key.anio)
                         .arg(key.anticipo));
        t_.setFiltered(true);
        t_.refresh();
    }
    // A destructor that throws during unwinding would terminate the program, so any error while
    // clearing the filter is swallowed.
    ~OperationsFilter() {
        try {
            t_.setFiltered(false);
            t_.refresh();
        } catch (...) {
            // Already unwinding from the run's own error, which says more.
        }
    }
    OperationsFilter(const OperationsFilter&) = delete;
    OperationsFilter& operator=(const OperationsFilter&) = delete;

private:
    store::Table& t_;
};

// The diskette drive, keeping the name of each file written onto it.
class NamingDrive : public ports::Drives {
public:
    explicit NamingDrive(ports::Drives& drive) : drive_(drive) {}
    std::int64_t freeSpace() override { return drive_.freeSpace(); }
    // A name is recorded only after create returns, so a file that failed to open is not listed.
    std::unique_ptr<ports::DriveFile> create(const QString& fileName) override {
        auto file = drive_.create(fileName);
        names << fileName;
        return file;
    }
    QStringList names;

private:
    ports::Drives& drive_;
};

} // namespace

// Case-insensitive test of the first two characters: "a:", "A:\x" and "a:\dir" all count as
// diskette destinations.
bool isDisketteDestination(const QString& destination) {
    return destination.left(2).toUpper() == QLatin1String("A:");
}

// The file is built before the filter and before any writing, so bad data stops the run while
// nothing has been written. The key comes from the current row of TDecl_juradas.
ExportRunResult runExport(store::TDModulo& dm, const QString& destination, ports::Drives& driveA,
                          ExportProgress& progress) {
    progress.setStatus(QString::fromUtf8(kStatusGrouping));
    const store::Table& decl = *dm.TDecl_juradas;
    const DeclarationKey key{decl.field(QStringLiteral("Agente_id")).asInt(),
                             static_cast<int>(decl.field(QStringLiteral("Anio")).asInt()),
                             static_cast<int>(decl.field(QStringLiteral("Anticipo")).asInt())};
    const DeclarationFile file = buildDeclarationFile(dm, key);

    const OperationsFilter filter(*dm.TOperaciones, key);
    store::Query& retenidos = dm.statements.QRetenidos_dela_DeclJurada;
    retenidos.close();
    retenidos.setParam(0, key.agenteId);
    retenidos.setParam(1, key.anio);
    retenidos.setParam(2, key.anticipo);
    retenidos.open();
    // The bar's maximum is the filtered operation count plus the withheld-party count plus 4.
    progress.setMaximum(dm.TOperaciones->recordCount() + retenidos.recordCount() + 4);

    // Stays true on the directory path, where any failure throws instead.
    ExportRunResult result{true, file.passCode, {}};
    if (isDisketteDestination(destination)) {
        NamingDrive drive(driveA);
        result.written =
            writeToDiskettes(file, drive, dm.dialogs(), progress) == DisketteResult::Complete;
        // Every file created is listed, including those of a diskette run that was cancelled or
        // ran out of room.
        for (const QString& name : drive.names)
            result.files << QStringLiteral("A:\\") + name;
    } else {
        if (!QDir().mkpath(destination))
            throw ExportError(QStringLiteral("No se puede crear el directorio %1.")
                                  .arg(QDir::toNativeSeparators(destination)));
        result.files << writeToDirectory(file, destination, progress);
    }
    // Only a file written whole and synced is marked, in a transaction of its own.
    if (result.written)
        recordExport(dm.database(), static_cast<int>(key.agenteId), key.anio, key.anticipo,
                     dm.clock().today());
    return result;
}

RemovableDrive::RemovableDrive(QString mountPoint) : mountPoint_(std::move(mountPoint)) {}

bool RemovableDrive::hasMedium() const {
    // A medium is mounted when the directory lies on another device than its parent.
    struct stat self {};
    struct stat parent {};
    const QByteArray dir = QFile::encodeName(mountPoint_);
    const QByteArray up =
        QFile::encodeName(QFileInfo(mountPoint_ + QStringLiteral("/..")).absoluteFilePath());
    // A missing path or one that is not a directory counts as no medium.
    if (::stat(dir.constData(), &self) != 0 || !S_ISDIR(self.st_mode)) return false;
    if (::stat(up.constData(), &parent) != 0) return false;
    // The same inode means the path is its own parent, as with "/", and that also counts as
    // mounted.
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

std::int64_t RemovableDrive::freeSpace() {
    // No medium means no free space, so a writer sees 0 instead of the space of the directory
    // underneath.
    return hasMedium() ? DirectoryDrive(mountPoint_).freeSpace() : 0;
}

std::unique_ptr<ports::DriveFile> RemovableDrive::create(const QString& fileName) {
    if (!hasMedium()) throw ports::DriveError(QStringLiteral("No hay disquete en la unidad A:."));
    // Each write is flushed at once, so the next freeSpace call already counts it.
    return createFlushedFile(QDir(mountPoint_).filePath(fileName));
}

} // namespace declarations
