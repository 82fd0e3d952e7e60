// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <functional>

namespace ports {

// How a request to move the machine's clock ended.
struct ClockChange {
    bool done = false;
    QString why; // when not done: why, in a few Spanish words ("no autorizado")
};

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
    // The same without holding the caller: `finished` is called once with the outcome, on the
    // caller's thread, later (a machine that asks for a password) or before this returns.
    // cancelRequest() stops waiting for an answer; the request then finishes as cancelled.
    using ChangeFinished = std::function<void(const ClockChange&)>;
    virtual void requestNow(const QDateTime& moment, const ChangeFinished& finished) {
        const bool done = setNow(moment);
        finished({done, done ? QString() : QStringLiteral("la máquina no lo permite")});
    }
    virtual void cancelRequest() {}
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
