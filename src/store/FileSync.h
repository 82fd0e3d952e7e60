#pragma once

#include <QString>

namespace store {

// Makes a file's bytes durable (fsync), so that a rename that follows survives a power cut.
void syncFile(const QString& path);
// Makes the renames and removals inside a directory durable.
void syncDirectory(const QString& dir);

} // namespace store
