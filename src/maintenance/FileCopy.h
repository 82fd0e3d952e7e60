// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace maintenance {

// Copies `from` to `to` through a hidden temporary name beside `to`, synced and then renamed
// over it, so `to` is never left half-written: it holds the earlier file or the whole copy.
// Throws ArchiveError naming the file that could not be copied.
void copyFileWhole(const QString& from, const QString& to);

// A folder `name` directly inside `parentDir`, emptied when it is made and removed with what
// it holds when it goes out of scope. Throws ArchiveError when it cannot be made.
class StagingFolder {
public:
    StagingFolder(const QString& parentDir, const QString& name);
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const QString& path() const { return path_; }

private:
    QString path_;
};

// The entry of `dir` whose name equals `name` without regard to letter case, else the path
// that `name` would have there.
QString entryIgnoringCase(const QString& dir, const QString& name);

} // namespace maintenance
