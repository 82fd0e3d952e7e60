// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ports/Clock.h"

#include <QString>

#include <memory>

class QDBusPendingCallWatcher;

namespace ports {

// The machine's clock, set through the system's time service (systemd-timedated over the system
// bus). Setting it is interactive: the desktop asks for an administrator's password, for as long
// as the user takes, so the call never holds the screen: requestNow answers through the event
// loop and the wait can be cancelled. No rights, automatic time synchronisation on, no time
// service or no system bus: the change is refused, saying which.
class TimedateClock : public SystemClock {
public:
    TimedateClock();
    ~TimedateClock() override;
    TimedateClock(const TimedateClock&) = delete;
    TimedateClock& operator=(const TimedateClock&) = delete;

    bool setNow(const QDateTime& moment) override;
    void requestNow(const QDateTime& moment, const ChangeFinished& finished) override;
    void cancelRequest() override;

private:
    void finish(const ClockChange& change);

    std::unique_ptr<QDBusPendingCallWatcher> pending_;
    ChangeFinished finished_;
};

// Why the time service refused, from the error name of its answer.
QString timedateRefusal(const QString& errorName);

} // namespace ports
