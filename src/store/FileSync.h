#pragma once

#include <QString>

namespace store {

// Makes a file's bytes durable (fsync), so that a rename that follows survives a power cut.
void syncFile(const QString& path);
// Makes the renames and removals inside a directory durable.
void syncDirectory(const QString& dir);

// Called before each step that changes a plain file which must survive a crash (a sync, a
// rename, a write of the export file). Tests set it to stop the program at each such step in
// turn; the programs never set it, and unset it costs one test of a pointer.
using WritePointHook = void (*)();
void setWritePointHook(WritePointHook hook);
void writePoint();

} // namespace store
