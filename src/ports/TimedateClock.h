// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ports/Clock.h"

namespace ports {

// The machine's clock, set through the system's time service (systemd-timedated over the system
// bus). Setting it is interactive: the desktop asks for an administrator's password. No rights,
// automatic time synchronisation on, no time service or no system bus: the change is refused.
class TimedateClock : public SystemClock {
public:
    bool setNow(const QDateTime& moment) override;
};

} // namespace ports
