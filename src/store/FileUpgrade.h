// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Bringing table files made by an earlier version of the program to the layout this one
// writes.
#include "store/Catalog.h"

#include <QString>

#include <functional>

namespace store {

// Brings the table file at `path` to its newest layout in one transaction: it takes the
// file's write lock, reads the version again inside it (another program on the same database
// may have upgraded the file meanwhile), checks that the file is exactly the version it
// states, adds what the newer versions add and states the newest. A kill at any moment leaves
// the old file or the new one. Returns whether this call changed the file; throws
// EngineError, its message to follow "Archivo X: ", when the file cannot be upgraded.
bool upgradeTableFile(const QString& path, const TableDef& def);

// Told before the first file of an open is upgraded and after the last, so that the program
// can say why its start takes longer once; none by default. Not thread-safe: set it at start.
struct UpgradeObserver {
    std::function<void()> started;
    std::function<void()> finished;
};
void setUpgradeObserver(UpgradeObserver observer);
const UpgradeObserver& upgradeObserver();

} // namespace store
