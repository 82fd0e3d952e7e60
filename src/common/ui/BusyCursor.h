// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

namespace common {

// The busy cursor for as long as a run lasts, and the one before it back however it ends.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace common
