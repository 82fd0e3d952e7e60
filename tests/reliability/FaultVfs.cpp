// SPDX-License-Identifier: GPL-3.0-or-later
#include "reliability/FaultVfs.h"

#include "store/FileSwap.h"
#include "store/FileSync.h"

#include <sqlite3.h>

#include <csignal>

namespace reliability::faults {

namespace {

// The armed fault, shared by every wrapped file and by the program's write-point hooks.
struct State {
    bool armed = false;
    Mode mode = Mode::Count;
    Fault fault = Fault::IoError;
    // target is the 1-based number of the point to act on; count is the number of points reached
    // since the last arm.
    std::int64_t target = 0;
    std::int64_t count = 0;
    bool failed = false;
};

State state;
// The unix VFS, saved the first time vfs() runs; every wrapper forwards to it.
sqlite3_vfs* real = nullptr;

// True when the operation at this point must fail; kills the process at the killing point.
bool reach(bool engine, bool directorySync = false) {
    // Points outside the engine count only in Count and Kill modes, never in Fail mode. So in Fail
    // mode the Nth point is always an engine write.
    if (!state.armed || (!engine && state.mode == Mode::Fail)) return false;
    // When the fault is DirectorySync, only the directory sync after a delete is counted; every
    // other point passes uncounted.
    if (state.fault == Fault::DirectorySync && !directorySync) return false;
    ++state.count;
    // For example, arm(Mode::Fail, 3, Fault::IoError) lets the first two points through and fails
    // the third. The fourth and later pass, because count has gone past target.
    if (state.count != state.target) return false;
    // SIGKILL cannot be caught, so the process ends at that exact point, as in a power cut.
    if (state.mode == Mode::Kill) raise(SIGKILL);
    // Count mode only counts; points() reports the total.
    if (state.mode != Mode::Fail) return false;
    state.failed = true;
    return true;
}

// The program's own write points and file-swap steps go through here. The result is ignored, since
// reach(false) can only count or kill.
void plainPoint() {
    reach(false);
}

// base must come first so that the sqlite3_file pointer SQLite passes in is also a pointer to
// File.
struct File {
    sqlite3_file base;
    sqlite3_file* real; // the wrapped file, in the same allocation after this struct
};

sqlite3_file* inner(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

int fileClose(sqlite3_file* f) {
    return inner(f)->pMethods->xClose(inner(f));
}
int fileRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    return inner(f)->pMethods->xRead(inner(f), buf, amount, offset);
}
int fileWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    // DiskFull reports SQLITE_FULL, so the program can tell a full disk apart from other I/O
    // errors.
    if (reach(true)) return state.fault == Fault::DiskFull ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    return inner(f)->pMethods->xWrite(inner(f), buf, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (reach(true)) return SQLITE_IOERR_TRUNCATE;
    return inner(f)->pMethods->xTruncate(inner(f), size);
}
// Syncs stop at the kernel's cache: a killed process loses nothing the kernel holds, and the
// loops need not wait for the disk at every point.
int fileSync(sqlite3_file*, int) {
    // The real sync is never called; only the chosen point reports an error.
    if (reach(true)) return SQLITE_IOERR_FSYNC;
    return SQLITE_OK;
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    return inner(f)->pMethods->xFileSize(inner(f), size);
}
int fileLock(sqlite3_file* f, int level) {
    return inner(f)->pMethods->xLock(inner(f), level);
}
int fileUnlock(sqlite3_file* f, int level) {
    return inner(f)->pMethods->xUnlock(inner(f), level);
}
int fileCheckReservedLock(sqlite3_file* f, int* out) {
    return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
}
int fileControl(sqlite3_file* f, int op, void* arg) {
    return inner(f)->pMethods->xFileControl(inner(f), op, arg);
}
int fileSectorSize(sqlite3_file* f) {
    return inner(f)->pMethods->xSectorSize(inner(f));
}
int fileDeviceCharacteristics(sqlite3_file* f) {
    return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
}
int fileShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
    return inner(f)->pMethods->xShmMap(inner(f), region, size, extend, p);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
}
void fileShmBarrier(sqlite3_file* f) {
    inner(f)->pMethods->xShmBarrier(inner(f));
}
int fileShmUnmap(sqlite3_file* f, int deleteFlag) {
    return inner(f)->pMethods->xShmUnmap(inner(f), deleteFlag);
}
int fileFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** p) {
    return inner(f)->pMethods->xFetch(inner(f), offset, amount, p);
}
int fileUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
    return inner(f)->pMethods->xUnfetch(inner(f), offset, p);
}

// Version 3 methods. Only write, truncate and sync can fail; every other call forwards to the
// wrapped file.
const sqlite3_io_methods fileMethods = {
    3,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    fileShmMap,
    fileShmLock,
    fileShmBarrier,
    fileShmUnmap,
    fileFetch,
    fileUnfetch,
};

// f has room for szOsFile bytes: this File followed by the real VFS's own file.
int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    // pMethods stays null unless the real open succeeds in setting its own methods. SQLite calls
    // xClose only on a file with methods.
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    // Opening a file for writing is itself a point. It is refused with SQLITE_CANTOPEN before the
    // real file is opened.
    if ((flags & SQLITE_OPEN_READWRITE) && reach(true)) return SQLITE_CANTOPEN;
    const int rc = real->xOpen(real, name, file->real, flags, outFlags);
    if (file->real->pMethods) file->base.pMethods = &fileMethods;
    return rc;
}
int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) {
    // In DirectorySync mode the file really is deleted, and then the directory sync is reported as
    // failed. The work is stored, yet the engine sees an error, which is the case after the commit
    // point.
    if (state.fault == Fault::DirectorySync) {
        // syncDir is passed as 0, so the directory is never really synced, in line with fileSync.
        const int rc = real->xDelete(real, name, 0);
        if (rc == SQLITE_OK && syncDir && reach(true, true)) return SQLITE_IOERR_DIR_FSYNC;
        return rc;
    }
    // For any other fault, the failed delete leaves the file in place.
    if (reach(true)) return SQLITE_IOERR_DELETE;
    return real->xDelete(real, name, 0);
}
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return real->xAccess(real, name, flags, out);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return real->xFullPathname(real, name, n, out);
}
void* vfsDlOpen(sqlite3_vfs*, const char* name) {
    return real->xDlOpen(real, name);
}
void vfsDlError(sqlite3_vfs*, int n, char* out) {
    real->xDlError(real, n, out);
}
void (*vfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return real->xDlSym(real, handle, symbol);
}
void vfsDlClose(sqlite3_vfs*, void* handle) {
    real->xDlClose(real, handle);
}
int vfsRandomness(sqlite3_vfs*, int n, char* out) {
    return real->xRandomness(real, n, out);
}
int vfsSleep(sqlite3_vfs*, int micros) {
    return real->xSleep(real, micros);
}
int vfsCurrentTime(sqlite3_vfs*, double* out) {
    return real->xCurrentTime(real, out);
}
int vfsGetLastError(sqlite3_vfs*, int n, char* out) {
    return real->xGetLastError(real, n, out);
}
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return real->xCurrentTimeInt64(real, out);
}
int vfsSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr p) {
    return real->xSetSystemCall(real, name, p);
}
sqlite3_syscall_ptr vfsGetSystemCall(sqlite3_vfs*, const char* name) {
    return real->xGetSystemCall(real, name);
}
const char* vfsNextSystemCall(sqlite3_vfs*, const char* name) {
    return real->xNextSystemCall(real, name);
}

sqlite3_vfs& vfs() {
    static sqlite3_vfs v = [] {
        sqlite3_initialize();
        real = sqlite3_vfs_find("unix");
        sqlite3_vfs w{};
        w.iVersion = 3;
        // Each open file needs room for the wrapper plus the real VFS's file.
        w.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
        w.mxPathname = real->mxPathname;
        w.zName = "tramvel-fallas";
        w.xOpen = vfsOpen;
        w.xDelete = vfsDelete;
        w.xAccess = vfsAccess;
        w.xFullPathname = vfsFullPathname;
        w.xDlOpen = vfsDlOpen;
        w.xDlError = vfsDlError;
        w.xDlSym = vfsDlSym;
        w.xDlClose = vfsDlClose;
        w.xRandomness = vfsRandomness;
        w.xSleep = vfsSleep;
        w.xCurrentTime = vfsCurrentTime;
        w.xGetLastError = vfsGetLastError;
        w.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        w.xSetSystemCall = vfsSetSystemCall;
        w.xGetSystemCall = vfsGetSystemCall;
        w.xNextSystemCall = vfsNextSystemCall;
        return w;
    }();
    return v;
}

} // namespace

void install() {
    // Registering with 1 makes this the default VFS, so connections opened afterwards use it.
    sqlite3_vfs_register(&vfs(), 1);
    store::setWritePointHook(plainPoint);
    store::FileSwap::setStepHook([](int) { plainPoint(); });
}

void uninstall() {
    store::setWritePointHook(nullptr);
    store::FileSwap::setStepHook({});
    sqlite3_vfs_unregister(&vfs());
    // Makes the unix VFS the default again.
    sqlite3_vfs_register(real, 1);
}

void arm(Mode mode, std::int64_t n, Fault fault) {
    // Each arm starts the count and the failed flag afresh.
    state = State{true, mode, fault, n, 0, false};
}

void disarm() {
    // The count is kept, so points() can still be read after disarming.
    state.armed = false;
}

std::int64_t points() {
    return state.count;
}

bool failed() {
    return state.failed;
}

} // namespace reliability::faults
