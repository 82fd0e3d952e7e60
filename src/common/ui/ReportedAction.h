// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace ports {
class Dialogs;
}

namespace common {

// Runs what a user's command does (a button, a menu entry, a screen's activation) so that no
// failure leaves it for Qt's event loop, where an exception ends the program. An engine
// error is told with its own Spanish message and any other failure as an unexpected error,
// through `dialogs`; store::Abort means a rule refused and already told the user, so it ends
// the action silently. Returns true when the action ran to its end.
//
// Use, in a slot:
//     common::runReported(dm_.dialogs(), [&] { rules_.deleteParty(); });
bool runReported(ports::Dialogs& dialogs, const std::function<void()>& action);

} // namespace common
