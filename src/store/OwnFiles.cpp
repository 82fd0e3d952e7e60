#include "store/OwnFiles.h"

#include <QFile>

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

bool makeOwnFolder(const QString& path) noexcept {
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0;
}

} // namespace store
