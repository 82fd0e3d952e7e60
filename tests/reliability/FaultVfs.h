// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace reliability {

// A file system layer of the table engine for tests: it wraps the default one and counts the
// engine's write points (a file opened for writing, a write, a truncation, a sync, a removal)
// and, once armed, the program's own write points of plain files. At point N it can kill the
// process or make the engine's operation fail as a failing disk would.
namespace faults {

enum class Mode {
    Count, // only count
    Kill,  // SIGKILL just before point N
    Fail,  // the engine's point N fails (plain-file points are not counted)
};
enum class Fault {
    IoError,
    DiskFull,
    // Only removals that the engine syncs the directory after count as points: at point N the
    // file is removed and the directory's sync fails. The removal of a transaction's super
    // journal is its commit point, so the work is stored while the engine reports an error.
    DirectorySync,
};

// Registers the layer as the engine's default; connections opened from here on go through
// it. Harmless while disarmed.
void install();
// Puts the engine's own layer back as the default.
void uninstall();

// Counting starts from 0 at every arm.
void arm(Mode mode, std::int64_t n = 0, Fault fault = Fault::IoError);
void disarm();
std::int64_t points();
// Whether point N was reached and failed.
bool failed();

// Installs the layer for the life of a scope.
struct Installed {
    Installed() { install(); }
    ~Installed() {
        disarm();
        uninstall();
    }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
};

} // namespace faults

} // namespace reliability
