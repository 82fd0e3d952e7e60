// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/TimedateClock.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace ports {

namespace {

// The password dialog of the desktop may stay open for a while: the call waits for the user.
constexpr int kAnswerTimeoutMs = 5 * 60 * 1000;

} // namespace

bool TimedateClock::setNow(const QDateTime& moment) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTime"));
    const qint64 usecUtc = moment.toMSecsSinceEpoch() * 1000;
    const bool relative = false;
    const bool interactive = true;
    call << QVariant::fromValue(usecUtc) << relative << interactive;
    call.setInteractiveAuthorizationAllowed(true);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kAnswerTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace ports
