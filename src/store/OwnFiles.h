#pragma once

#include <QString>

namespace store {

// Removes the folder the program made at `path`, with what it holds, without ever following a
// symbolic link: a link or a plain file planted under that name is removed as the entry it
// is, and a link inside the folder goes without its target. True when nothing is left there.
bool removeOwnFolder(const QString& path) noexcept;

// Makes the folder `path` (its parent exists), readable by its owner only; false when anything
// is already there, a link included.
bool makeOwnFolder(const QString& path) noexcept;

} // namespace store
