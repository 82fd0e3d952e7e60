#include "store/FileSync.h"

#include <QFile>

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

} // namespace store
