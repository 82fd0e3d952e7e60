// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/ui/BackupReminder.h"

#include "common/ui/ReportedAction.h"
#include "maintenance/BackupRules.h"
#include "ports/Clock.h"
#include "store/TDModulo.h"

#include <QApplication>

namespace maintenance::ui {

// Runs the rules' reminder with the module's clock date inside runReported. The progress hook
// ignores its counts and only lets pending paint events through. It excludes user input, so clicks
// cannot start other work meanwhile.
void remindBackup(store::TDModulo& dm) {
    bool cursorSet = false;
    common::runReported(dm.dialogs(), [&] {
        maintenance::remindBackup(
            dm, dm.dialogs(), dm.clock().today(),
            [](int, int) { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); },
            [&cursorSet](bool busy) {
                if (busy)
                    QApplication::setOverrideCursor(Qt::WaitCursor);
                else
                    QApplication::restoreOverrideCursor();
                // cursorSet records whether a wait cursor pushed by this hook is still on the
                // stack.
                cursorSet = busy;
            });
    });
    // If the work ends while busy is still true, the cursor is popped here so the wait cursor does
    // not outlive the reminder.
    if (cursorSet) QApplication::restoreOverrideCursor();
}

} // namespace maintenance::ui
