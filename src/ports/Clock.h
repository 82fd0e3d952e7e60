#pragma once

#include <QDate>

namespace ports {

// Today's date as the rules see it; tests fix it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
};

// The machine's date.
class SystemClock : public Clock {
public:
    QDate today() const override { return QDate::currentDate(); }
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
