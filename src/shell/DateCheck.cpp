// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/DateCheck.h"

namespace shell {

const QString DateCheck::kCaption = QStringLiteral(" Atención");
const QString DateCheck::kDoneText = QStringLiteral("Transacción Finalizada con Exito.");
const QString DateCheck::kFailedText =
    QStringLiteral("Transacción no ha Finalizado Correctamente.");

bool DateCheck::confirm(ports::Clock& clock, QDate chosen) {
    const QDateTime now = clock.now();
    // Setting the clock to the moment it already shows would still ask for a password and
    // could lose the seconds the user spent on the screen.
    if (chosen == now.date()) return true;
    return clock.setNow(QDateTime(chosen, now.time()));
}

void DateCheck::request(ports::Clock& clock, QDate offered, QDate chosen,
                        const ports::Clock::ChangeFinished& finished) {
    const QDateTime now = clock.now();
    if (chosen == offered || chosen == now.date()) {
        finished({true, {}});
        return;
    }
    clock.requestNow(QDateTime(chosen, now.time()), finished);
}

QString DateCheck::outcomeText(const ports::ClockChange& change) {
    if (change.done) return kDoneText;
    return kFailedText + QStringLiteral("\r\rNo se cambió la fecha: %1.").arg(change.why);
}

} // namespace shell
