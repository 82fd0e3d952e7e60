// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ports/Dialogs.h"

namespace bench {

// Answers every message with OK and every confirmation with yes: the benchmarks show none.
class SilentDialogs : public ports::Dialogs {
public:
    Answer message(const QString&, const QString&, Buttons) override { return Answer::Ok; }
    void error(const QString&) override {}
    void beep() override {}
    void notice(ports::Notice) override {}
    bool confirm(ports::Confirmation) override { return true; }
};

} // namespace bench
