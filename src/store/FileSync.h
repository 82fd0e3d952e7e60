// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QFileDevice;

namespace store {

// Makes a file's bytes durable (fsync), so that a rename that follows survives a power cut.
// A sync that fails (a failing disk or stick) throws EngineError with the DiskError code:
// nothing may be told written that the disk did not take.
void syncFile(const QString& path);
// The same, and the kernel then forgets the file's pages, so that reading it back (the
// check of a written archive) reads what the disk holds.
void syncFileToMedium(const QString& path);
// Makes the renames and removals inside a directory durable; throws as syncFile.
void syncDirectory(const QString& dir);
// For paths that put things back after a failure, which must not fail themselves.
bool trySyncDirectory(const QString& dir) noexcept;
// Syncs the data of a file open for writing, named `path` in the error.
void syncDescriptor(int fd, const QString& path);

// Why a file operation failed, in the user's words, from the C library's error number: the
// system's own text is English.
QString systemErrorText(int error);
// The same for a Qt file whose last operation failed, with the error number it left.
QString fileErrorText(const QFileDevice& file, int error);

// Called before each step that changes a plain file which must survive a crash (a sync, a
// rename, a write of the export file). Tests set it to stop the program at each such step in
// turn; the programs never set it, and unset it costs one test of a pointer.
using WritePointHook = void (*)();
void setWritePointHook(WritePointHook hook);
void writePoint();

} // namespace store
