// SPDX-License-Identifier: GPL-3.0-or-later
// What a user's command lets escape is told in Spanish, never left to Qt's event loop; a
// rule's refusal (store::Abort) has already been told and stays silent.
#include "common/ui/ReportedAction.h"

#include "fixtures/TestDatabase.h"
#include "store/EngineError.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(ReportedAction, FailuresAreToldAndARefusalIsSilent) {
    struct Case {
        const char* name;
        std::function<void()> action;
        QString told; // empty: nothing is shown
        bool ran;
    };
    const Case cases[] = {
        {"done", [] {}, {}, true},
        {"refused by a rule", [] { throw store::Abort{}; }, {}, false},
        {"engine error", [] { throw store::EngineError(QStringLiteral("Violación de clave.")); },
         QStringLiteral("Violación de clave."), false},
        {"anything else", [] { throw std::runtime_error("sin memoria"); },
         QStringLiteral("Error inesperado: sin memoria"), false},
        {"not even an exception", [] { throw 42; }, QStringLiteral("Error inesperado."), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::ScriptedDialogs dialogs;
        if (!c.told.isEmpty()) dialogs.expectError(c.told);
        bool result = !c.ran;
        EXPECT_NO_THROW(result = common::runReported(dialogs, c.action));
        EXPECT_EQ(result, c.ran);
    }
}

} // namespace
