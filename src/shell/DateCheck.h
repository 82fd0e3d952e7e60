// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ports/Clock.h"

#include <QString>

namespace shell {

// The date check of every start: the user confirms the machine's date or picks another day.
struct DateCheck {
    static const QString kCaption;
    static const QString kDoneText;
    static const QString kFailedText;

    // Sets the machine's date to `chosen`, keeping the current time of day. The day shown
    // unchanged needs no change and succeeds; otherwise true when the machine accepted it.
    static bool confirm(ports::Clock& clock, QDate chosen);
    // The same without holding the screen while the machine asks for a password: `finished`
    // gets the outcome, at once for the day shown unchanged. `offered` is the day the screen
    // showed: kept as it was, it asks for no change even when midnight has passed meanwhile,
    // which would otherwise set the machine back a day.
    static void request(ports::Clock& clock, QDate offered, QDate chosen,
                        const ports::Clock::ChangeFinished& finished);
    // The message that tells the outcome.
    static const QString& outcomeText(bool accepted) { return accepted ? kDoneText : kFailedText; }
    // The same, saying why the date was not changed.
    static QString outcomeText(const ports::ClockChange& change);
};

} // namespace shell
