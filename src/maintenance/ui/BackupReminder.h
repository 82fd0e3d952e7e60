// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace store {
class TDModulo;
}

namespace maintenance::ui {

// The backup reminder with a busy cursor while the backup runs; its failures are told.
void remindBackup(store::TDModulo& dm);

} // namespace maintenance::ui
