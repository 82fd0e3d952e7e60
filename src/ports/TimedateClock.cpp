// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/TimedateClock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>

#include <utility>

namespace ports {

namespace {

// The password dialog of the desktop may stay open for a while: the answer is waited for until
// the user cancels, or at most this long.
constexpr int kAnswerTimeoutMs = 5 * 60 * 1000;

// The reason given when there is no system bus, or when the time service cannot be reached or does
// not answer.
const QString kUnavailable = QStringLiteral("servicio no disponible");

} // namespace

// Maps an error name to a short Spanish reason. Authorisation failures give "no autorizado", and
// unreachable-service errors or the systemd1 and Spawn prefixes give kUnavailable. Any other name
// is quoted raw. For example, "org.freedesktop.systemd1.NoSuchUnit" matches the prefix rule and
// gives "servicio no disponible".
QString timedateRefusal(const QString& errorName) {
    static const QStringList unauthorised{
        QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
        QStringLiteral("org.freedesktop.DBus.Error.AuthFailed"),
        QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"),
        QStringLiteral("org.freedesktop.PolicyKit1.Error.NotAuthorized"),
        QStringLiteral("org.freedesktop.PolicyKit1.Error.Cancelled")};
    static const QStringList unavailable{
        QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
        QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
        QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
        QStringLiteral("org.freedesktop.DBus.Error.NoServer"),
        QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
        QStringLiteral("org.freedesktop.DBus.Error.TimedOut"),
        QStringLiteral("org.freedesktop.DBus.Error.Timeout"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownObject")};
    // The PolicyKit Cancelled error, returned when the password dialog is dismissed, counts as not
    // authorised rather than unavailable.
    if (unauthorised.contains(errorName)) return QStringLiteral("no autorizado");
    if (unavailable.contains(errorName) ||
        errorName.startsWith(QLatin1String("org.freedesktop.systemd1.")) ||
        errorName.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn")))
        return kUnavailable;
    if (errorName == QLatin1String("org.freedesktop.timedate1.AutomaticTimeSyncEnabled"))
        return QStringLiteral("la hora se sincroniza automáticamente");
    return QStringLiteral("el servicio de fecha lo rechazó (%1)").arg(errorName);
}

TimedateClock::TimedateClock() = default;
TimedateClock::~TimedateClock() = default;

void TimedateClock::requestNow(const QDateTime& moment, const ChangeFinished& finished) {
    // A new request first finishes any pending one as cancelled, so the previous callback is
    // called before finished_ is replaced.
    cancelRequest();
    finished_ = finished;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        // Without a bus, the answer arrives before requestNow returns.
        finish({false, kUnavailable});
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTime"));
    // SetTime takes microseconds since the epoch. toMSecsSinceEpoch already counts from the UTC
    // epoch whatever the zone of moment, so only the factor 1000 is needed. For example,
    // 1700000000000 ms becomes 1700000000000000 µs.
    const qint64 usecUtc = moment.toMSecsSinceEpoch() * 1000;
    // relative false makes usecUtc an absolute time rather than an offset. interactive true lets
    // the service ask for authorisation.
    const bool relative = false;
    const bool interactive = true;
    call << QVariant::fromValue(usecUtc) << relative << interactive;
    call.setInteractiveAuthorizationAllowed(true);
    // The watcher owns the pending call. The five-minute timeout leaves room for the password
    // dialog before the bus reports a timeout error.
    pending_ = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(call, kAnswerTimeoutMs));
    QObject::connect(pending_.get(), &QDBusPendingCallWatcher::finished, pending_.get(),
                     [this](QDBusPendingCallWatcher* answered) {
                         // Any reply that is not a normal method return is treated as a refusal
                         // and translated from its error name.
                         const QDBusMessage reply = answered->reply();
                         if (reply.type() == QDBusMessage::ReplyMessage)
                             finish({true, {}});
                         else
                             finish({false, timedateRefusal(reply.errorName())});
                     });
}

void TimedateClock::cancelRequest() {
    if (!pending_) return;
    finish({false, QStringLiteral("cancelado por el usuario")});
}

// The watcher may be the sender of the signal being handled: it is deleted later.
void TimedateClock::finish(const ClockChange& change) {
    // Emptying pending_ here is what cancelRequest checks, so a later cancel, or a second finish,
    // does not run the old callback again.
    if (pending_) pending_.release()->deleteLater();
    // finished_ is cleared before the call, so each callback runs at most once, and a callback
    // that starts a new request keeps the new finished_.
    const ChangeFinished finished = std::exchange(finished_, {});
    if (finished) finished(change);
}

// The blocking form waits in a local event loop for the asynchronous answer and reports only
// whether the change was done.
bool TimedateClock::setNow(const QDateTime& moment) {
    bool done = false;
    QEventLoop wait;
    bool answered = false;
    requestNow(moment, [&](const ClockChange& change) {
        done = change.done;
        answered = true;
        wait.quit();
    });
    // When the answer already came synchronously, exec is skipped, because the earlier quit would
    // not stop a loop started afterwards.
    if (!answered) wait.exec();
    return done;
}

} // namespace ports
