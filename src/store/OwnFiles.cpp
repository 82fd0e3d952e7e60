// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/OwnFiles.h"

#include "store/EngineError.h"
#include "store/FileSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store {

namespace {

// Empties the folder open as `fd` (which it closes) entry by entry, never leaving it through a
// link: a subfolder is opened with O_NOFOLLOW, everything else is unlinked as it is.
bool emptyFolder(int fd) noexcept {
    DIR* const dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool emptied = true;
    while (const dirent* e = ::readdir(dir)) {
        const char* const name = e->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        struct stat st {};
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            emptied = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0 || !emptyFolder(sub) || ::unlinkat(fd, name, AT_REMOVEDIR) != 0)
                emptied = false;
        } else if (::unlinkat(fd, name, 0) != 0) {
            emptied = false;
        }
    }
    ::closedir(dir);
    return emptied;
}

} // namespace

bool removeOwnFolder(const QString& path) noexcept {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return ::unlink(name.constData()) == 0;
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // The entry may have been swapped for a link since the lstat: O_NOFOLLOW refuses it then.
    if (fd < 0) return false;
    return emptyFolder(fd) && ::rmdir(name.constData()) == 0;
}

namespace {

bool isGroupShared(const QByteArray& folder) noexcept {
    struct stat st {};
    return ::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISGID);
}

} // namespace

bool makeOwnFolder(const QString& path) noexcept {
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0) return false;
    // The mask of a private process would keep the group out of its own shared folder.
    if (isGroupShared(QFile::encodeName(QFileInfo(path).path())))
        ::chmod(name.constData(), S_ISGID | 0770);
    return true;
}

QString notRegularReason(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? QStringLiteral("no existe") : systemErrorText(errno);
    return S_ISREG(st.st_mode) ? QString() : QStringLiteral("no es un archivo común");
}

void openRegularFile(QFile& file, const QString& path) {
    const auto refuse = [&](const QString& why) {
        return EngineError(QStringLiteral("%1: %2.").arg(QDir::toNativeSeparators(path), why));
    };
    // Non-blocking, so that opening a fifo returns at once; the check is of what was opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        const QString why = notRegularReason(path);
        throw refuse(why.isEmpty() ? systemErrorText(error) : why);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw refuse(QStringLiteral("no es un archivo común"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw refuse(QStringLiteral("no se puede leer"));
    }
}

void keepNewFilesPrivate() noexcept {
    ::umask(077);
}

void closeFolderToOthers(const QString& path) noexcept {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return;
    const mode_t closed = st.st_mode & ((st.st_mode & S_ISGID) ? ~mode_t(007) : ~mode_t(077));
    if ((closed & 07777) != (st.st_mode & 07777)) ::chmod(name.constData(), closed & 07777);
}

void shareNewFilesWithGroupOf(const QString& folder) noexcept {
    if (!isGroupShared(QFile::encodeName(folder))) return;
    const mode_t mask = ::umask(0);
    ::umask(mask & ~mode_t(070));
}

} // namespace store
