// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QFile;

namespace store {

// Removes the folder the program made at `path`, with what it holds, without ever following a
// symbolic link: a link or a plain file planted under that name is removed as the entry it
// is, and a link inside the folder goes without its target. True when nothing is left there.
bool removeOwnFolder(const QString& path) noexcept;

// Makes the folder `path` (its parent exists), readable by its owner only, or by the owner and
// the group when the parent is a group's shared folder (set-group-ID, which the new folder
// inherits); false when anything is already there, a link included.
bool makeOwnFolder(const QString& path) noexcept;

// The reason `path` cannot be read as a table or archive, "no es un archivo común" for a
// fifo, a device, a socket or a folder (a link is judged by what it names), "no existe", or
// empty when it is a regular file.
QString notRegularReason(const QString& path);

// Opens `file` on `path` for reading when it is a regular file; anything else is refused
// without a read that could block (a fifo) or never end (a device). Throws EngineError
// "<path>: <reason>.".
void openRegularFile(QFile& file, const QString& path);

// Every file and folder the process makes from now on is its owner's alone (0600, 0700): the
// tables, backups, receipts and the log hold every taxpayer's data.
void keepNewFilesPrivate() noexcept;

// Closes a folder made before files were kept private: others lose every access to it, and
// the group too unless the folder passes its group on to what is made in it (set-group-ID, a
// folder shared by an office's group). Only the owner's own folder is changed; a failure is
// left for the next open to try again.
void closeFolderToOthers(const QString& path) noexcept;

// A folder with the set-group-ID bit is shared by an office's group (every account of a shared
// PC works on one database): from now on, what the process makes is its group's as well as its
// owner's, so that another account of the group can write it. Others stay out. Nothing changes
// for any other folder.
void shareNewFilesWithGroupOf(const QString& folder) noexcept;

} // namespace store
