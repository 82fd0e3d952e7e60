#pragma once

#include <QString>

namespace maintenance {

// Copies `from` to `to` through a hidden temporary name beside `to`, synced and then renamed
// over it, so `to` is never left half-written: it holds the earlier file or the whole copy.
// Throws ArchiveError naming the file that could not be copied.
void copyFileWhole(const QString& from, const QString& to);

// The entry of `dir` whose name equals `name` without regard to letter case, else the path
// that `name` would have there.
QString entryIgnoringCase(const QString& dir, const QString& name);

} // namespace maintenance
