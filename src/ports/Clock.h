// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace ports {

// Today's date as the rules see it; tests fix it. The date check also reads the time of day and
// moves the machine's clock through it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
    // The current moment, local time.
    virtual QDateTime now() const { return QDateTime(today(), QTime::currentTime()); }
    // Moves the machine's clock to `moment` (local time); false when the machine refuses. A
    // clock that cannot move the machine's time always refuses.
    virtual bool setNow(const QDateTime& moment) {
        Q_UNUSED(moment);
        return false;
    }
};

// The machine's date.
class SystemClock : public Clock {
public:
    QDate today() const override { return QDate::currentDate(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A date set by the caller (tests, and `tramvel-admin calcular --hoy`).
class FixedClock : public Clock {
public:
    explicit FixedClock(QDate day) : day_(day) {}
    QDate today() const override { return day_; }
    void set(QDate day) { day_ = day; }

private:
    QDate day_;
};

} // namespace ports
