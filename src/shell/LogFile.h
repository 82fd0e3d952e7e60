// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace shell {

// Sends the program's warnings (the engine's own error texts and the statements they came
// from, which the user never sees) to a log file the help desk can ask for:
// $XDG_STATE_HOME/tramvel/tramvel.log (default ~/.local/state). Returns its path.
QString installLogFile();

} // namespace shell
