// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/FileSync.h"

#include "store/EngineError.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace store {

namespace {

// Null unless set, so writePoint costs a single test of this pointer.
WritePointHook writePointHook = nullptr;

// Opens, syncs and closes; the error number of the first step that failed, or 0.
int syncPath(const QString& path, int flags, bool dropCache) {
    // Runs before the open, so a test can stop the program just before each sync.
    writePoint();
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) return errno;
    // The fsync error is kept but the descriptor is still closed; only the first failure is
    // reported.
    int error = ::fsync(fd) == 0 ? 0 : errno;
    // What is read next comes from the disk itself, not from the pages the kernel kept.
    if (error == 0 && dropCache) ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    // A close error counts only when fsync succeeded, so the earlier error is the one the caller
    // sees.
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

[[noreturn]] void failedSync(const QString& path, int error) {
    throw EngineError(EngineError::DiskError,
                      QStringLiteral("No se pudo asegurar en el disco %1: %2.")
                          .arg(QDir::toNativeSeparators(path), systemErrorText(error)));
}

} // namespace

void setWritePointHook(WritePointHook hook) {
    writePointHook = hook;
}

void writePoint() {
    if (writePointHook) writePointHook();
}

void syncFile(const QString& path) {
    if (const int error = syncPath(path, O_RDONLY, false)) failedSync(path, error);
}

void syncFileToMedium(const QString& path) {
    if (const int error = syncPath(path, O_RDONLY, true)) failedSync(path, error);
}

// O_DIRECTORY makes the open fail with ENOTDIR when `dir` is not a folder.
void syncDirectory(const QString& dir) {
    if (const int error = syncPath(dir, O_RDONLY | O_DIRECTORY, false)) failedSync(dir, error);
}

// Catches anything thrown from writePoint inside syncPath, so a failure here only yields false.
bool trySyncDirectory(const QString& dir) noexcept {
    try {
        return syncPath(dir, O_RDONLY | O_DIRECTORY, false) == 0;
    } catch (...) { // a test's write point that stops here
        return false;
    }
}

// fdatasync makes the data and what is needed to read it back durable, not every time stamp.
void syncDescriptor(int fd, const QString& path) {
    writePoint();
    if (::fdatasync(fd) != 0) failedSync(path, errno);
}

// Numbers without a case of their own are shown as "error N del sistema".
QString systemErrorText(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("no tiene permiso");
    case EROFS:
        return QStringLiteral("el disco es de sólo lectura");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("no queda espacio en el disco");
    case EFBIG:
        return QStringLiteral("el archivo es más grande de lo que admite el destino");
    case ENOENT:
        return QStringLiteral("la carpeta o el archivo no existe");
    case ENOTDIR:
        return QStringLiteral("una parte de la ruta no es una carpeta");
    case EISDIR:
        return QStringLiteral("es una carpeta");
    case EEXIST:
        return QStringLiteral("ya existe");
    case EIO:
        return QStringLiteral("error de lectura o escritura del disco");
    case ENAMETOOLONG:
        return QStringLiteral("el nombre es demasiado largo");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("hay demasiados archivos abiertos");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("está en uso");
    default:
        return QStringLiteral("error %1 del sistema").arg(error);
    }
}

// An error number other than 0 wins; only with 0 is the Qt error kind of `file` used.
QString fileErrorText(const QFileDevice& file, int error) {
    if (error != 0) return systemErrorText(error);
    switch (file.error()) {
    case QFileDevice::ReadError:
        return QStringLiteral("no se pudo leer");
    case QFileDevice::WriteError:
    case QFileDevice::ResizeError:
        return QStringLiteral("no se pudo escribir");
    case QFileDevice::PermissionsError:
        return systemErrorText(EACCES);
    case QFileDevice::OpenError:
        return QStringLiteral("no se pudo abrir");
    default:
        return QStringLiteral("error del sistema de archivos");
    }
}

} // namespace store
