// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ports/ArchiveTools.h"
#include "shell/MainMenu.h"

#include <QString>

namespace store {
class TDModulo;
}

namespace shell {

// What the main window checks the first time it becomes active, after the date check: the
// archive tools, opening the database, the table files, the menu entries that follow from
// them, and the rows that were never accepted.
class StartupSequence {
public:
    StartupSequence(store::TDModulo& dm, const ports::ArchiveTools& tools, MenuView& menu);

    // Returns false when the program has been told to end (table files missing and no way
    // to restore them).
    bool run();

    static const QString kFilesMissingCaption, kFilesMissingText;
    static const QString kFatalCaption, kFatalText;

private:
    void testArchiveTools();
    bool openDatabase();
    bool filesPresent() const;
    void disableDatabaseEntries();
    void discardUnaccepted();

    store::TDModulo& dm_;
    const ports::ArchiveTools& tools_;
    MenuView& menu_;
    bool toolsPresent_ = false;
};

} // namespace shell
