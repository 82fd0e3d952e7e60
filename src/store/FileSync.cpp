#include "store/FileSync.h"

#include <QFile>
#include <QFileDevice>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace store {

namespace {

WritePointHook writePointHook = nullptr;

// A path that cannot be opened has nothing of ours to make durable.
void syncPath(const QString& path, int flags) {
    writePoint();
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

void setWritePointHook(WritePointHook hook) {
    writePointHook = hook;
}

void writePoint() {
    if (writePointHook) writePointHook();
}

void syncFile(const QString& path) {
    syncPath(path, O_RDONLY);
}

void syncDirectory(const QString& dir) {
    syncPath(dir, O_RDONLY | O_DIRECTORY);
}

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
