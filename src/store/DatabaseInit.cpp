// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/DatabaseInit.h"
#include "store/FileSync.h"

#include "store/CsvTable.h"
#include "store/Database.h"
#include "store/EngineError.h"
#include "store/OwnFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

namespace store {

namespace {

// Converts '/' to the platform's separators, so the paths in the messages below read as the user
// would type them.
QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// An absent target passes, since the rename in initDatabase creates it. An existing one must be a
// directory with no table file and no entry of any kind, hidden and system entries included. Table
// files are tested before plain emptiness so that this case gets its own, more specific message.
void requireUsableTarget(const QString& target) {
    const QFileInfo info(target);
    if (!info.exists()) return;
    if (!info.isDir())
        throw EngineError(QStringLiteral("%1 no es un directorio.").arg(native(target)));
    if (TableFiles(target).anyPresent())
        throw EngineError(
            QStringLiteral("El directorio %1 ya contiene archivos de tablas.").arg(native(target)));
    if (!QDir(target).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                              QDir::System))
        throw EngineError(QStringLiteral("El directorio %1 no está vacío: elija uno vacío o uno "
                                         "que no exista.")
                              .arg(native(target)));
}

// Removes the staging folder unless the database was moved out of it.
class StagingFolder {
public:
    // Whatever already stands at the staging path is removed, and a fresh folder is made in its
    // place. If either step fails, the error names the parent folder, which is the place the user
    // would have to fix.
    explicit StagingFolder(QString path) : path_(std::move(path)) {
        // Left by a run that was killed, or planted: a link of that name goes, not its target.
        if (!removeOwnFolder(path_) || !makeOwnFolder(path_))
            throw EngineError(
                QStringLiteral("No se puede escribir en %1.").arg(native(QFileInfo(path_).path())));
    }
    // Any exception thrown between construction and a successful moveTo, whether from file
    // creation, an import or the rename itself, leaves no staging folder behind.
    ~StagingFolder() {
        if (!kept_) removeOwnFolder(path_);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const QString& path() const { return path_; }
    // The staging folder is synced before the rename so that its files are on disk first. The
    // parent is synced after it so that the rename itself lasts. kept_ changes only after the
    // rename succeeds, so a failed rename still lets the destructor clean up.
    void moveTo(const QString& target) {
        syncDirectory(path_);
        // rename(2) replaces an empty directory at once; nothing in between is ever seen.
        if (::rename(QFile::encodeName(path_).constData(), QFile::encodeName(target).constData()) !=
            0)
            throw EngineError(QStringLiteral("No se puede crear la base de datos en %1: %2")
                                  .arg(native(target), systemErrorText(errno)));
        kept_ = true;
        syncDirectory(QFileInfo(target).path());
    }

private:
    QString path_;
    bool kept_ = false;
};

} // namespace

// For example, "/home/u/Datos/" becomes "/home/u/.Datos.tramvel-init". Because it sits in the same
// parent folder, the rename never crosses file systems. Cleaning the path first drops the trailing
// slash, so fileName() is never empty.
QString initStagingPath(const QString& directory) {
    const QFileInfo target(QDir::cleanPath(QDir(directory).absolutePath()));
    return QDir(target.path()).filePath(QStringLiteral(".%1.tramvel-init").arg(target.fileName()));
}

void initDatabase(const QString& directory) {
    // Cleaned and made absolute once, so that the check, the staging path and the rename all name
    // the same folder.
    const QString target = QDir::cleanPath(QDir(directory).absolutePath());
    requireUsableTarget(target);
    // Only the parent is created. The target itself must stay absent, or empty, so that the rename
    // can put the finished folder there.
    if (!QDir().mkpath(QFileInfo(target).path()))
        throw EngineError(
            QStringLiteral("No se puede crear el directorio %1.").arg(native(target)));
    // A database made in a group's shared folder is the group's from its first file.
    shareNewFilesWithGroupOf(QFileInfo(target).path());
    StagingFolder staging(initStagingPath(target));
    Database::createFiles(staging.path());
    {
        // Opened with referential checks off, the mode Database provides for bulk loading. The
        // braces close both connections before the files are renamed.
        Database db(staging.path(), Database::Checks::Off);
        db.open();
        for (const TableDef& t : catalog()) {
            try {
                importCsv(db, t, shippedCsv(t));
            } catch (const EngineError& e) {
                throw EngineError(
                    QStringLiteral("Datos de referencia de %1: %2").arg(t.name, e.message()));
            }
        }
    }
    // Reached only after every table of the catalogue has been imported. Any earlier throw leaves
    // the target exactly as requireUsableTarget found it.
    staging.moveTo(target);
}

} // namespace store
