// SPDX-License-Identifier: GPL-3.0-or-later
// The machine's clock moved through the time service, against a bus of the test's own with a
// stand-in for the service: the answer never holds the caller, each refusal is told by its
// reason, and a wait for a password can be given up.
#include "ports/TimedateClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTimer>

#include <optional>

namespace {

// A bus daemon of the test's own, which the clock takes for the system bus.
class PrivateBus {
public:
    PrivateBus() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address")});
        if (!daemon_.waitForStarted() || !daemon_.waitForReadyRead(10000)) return;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toUtf8());
    }
    ~PrivateBus() {
        daemon_.kill();
        daemon_.waitForFinished();
    }
    const QString& address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

// The time service as the test wants it to answer: at once, with an error, or never.
class StandInService : public QDBusVirtualObject {
public:
    std::optional<QString> error; // the error name it answers with, if any
    bool holds = false;           // keeps the caller waiting, as a password dialog does
    int calls = 0;
    qlonglong usec = 0;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("SetTime")) return false;
        ++calls;
        usec = message.arguments().value(0).toLongLong();
        if (holds) {
            message.setDelayedReply(true);
            return true;
        }
        connection.send(error ? message.createErrorReply(*error, QStringLiteral("no"))
                              : message.createReply());
        return true;
    }
};

ports::ClockChange waitFor(bool& answered, const ports::ClockChange& change) {
    const QDeadlineTimer deadline(10000);
    while (!answered && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(answered) << "no answer came";
    return change;
}

} // namespace

TEST(TimedateClock, EachAnswerOfTheServiceIsToldAndNoneHoldsTheCaller) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), "servicio");
    ASSERT_TRUE(service.isConnected());
    StandInService standIn;
    ASSERT_TRUE(
        service.registerVirtualObject(QStringLiteral("/org/freedesktop/timedate1"), &standIn));
    ports::TimedateClock clock;
    const QDateTime moment(QDate(2026, 5, 2), QTime(10, 30));

    // No service on the bus yet.
    bool answered = false;
    ports::ClockChange change;
    clock.requestNow(moment, [&](const ports::ClockChange& c) { change = c, answered = true; });
    change = waitFor(answered, change);
    EXPECT_FALSE(change.done);
    EXPECT_EQ(change.why, "servicio no disponible");
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.timedate1")));

    const struct {
        std::optional<QString> error;
        bool done;
        const char* why;
    } cases[] = {
        {std::nullopt, true, ""},
        {QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), false, "no autorizado"},
        {QStringLiteral("org.freedesktop.PolicyKit1.Error.NotAuthorized"), false, "no autorizado"},
        {QStringLiteral("org.freedesktop.timedate1.AutomaticTimeSyncEnabled"), false,
         "la hora se sincroniza automáticamente"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        standIn.error = c.error;
        answered = false;
        clock.requestNow(moment, [&](const ports::ClockChange& r) { change = r, answered = true; });
        EXPECT_FALSE(answered) << "the answer must come through the event loop";
        change = waitFor(answered, change);
        EXPECT_EQ(change.done, c.done);
        EXPECT_EQ(change.why, QString::fromUtf8(c.why));
    }
    EXPECT_EQ(standIn.usec, moment.toMSecsSinceEpoch() * 1000);

    // A password never typed: the caller keeps running and gives up; the answer is told once.
    standIn.holds = true;
    int told = 0;
    clock.requestNow(moment, [&](const ports::ClockChange& r) { change = r, ++told; });
    bool ticked = false;
    QTimer::singleShot(200, [&] { ticked = true; });
    const int before = standIn.calls;
    const QDeadlineTimer deadline(10000);
    while ((!ticked || standIn.calls == before) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(ticked);
    EXPECT_EQ(told, 0);
    clock.cancelRequest();
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(change.done);
    EXPECT_EQ(change.why, "cancelado por el usuario");
    clock.cancelRequest();
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 1);
}
