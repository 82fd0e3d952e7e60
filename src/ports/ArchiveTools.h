// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace ports {

// Whether the program can write and read backup archives. The start-up sequence and the
// maintenance menu ask it; tests answer either way.
class ArchiveTools {
public:
    virtual ~ArchiveTools() = default;
    virtual bool available() const = 0;
    // Whether the archiver's own program is installed, even when the part the backup uses is
    // missing; "&Software Auxiliar" then offers only that part.
    virtual bool programInstalled() const { return available(); }
};

// The archiver compiled into the program: there is nothing to install, so it is always there.
class BuiltInArchiver : public ArchiveTools {
public:
    bool available() const override { return true; }
};

} // namespace ports
