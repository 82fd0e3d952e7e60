// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fixtures/DeclarationData.h"
#include "ui_fixtures/ProgramUnderTest.h"

namespace fixtures {

// The whole program over the worked example of the declarations, its main window shown and
// its start-up sequence run, so that its menu entries can be triggered.
struct ProgramOnWorkedExample : ProgramUnderTest {
    ProgramOnWorkedExample()
        : ProgramUnderTest([](TestDatabase& db) { loadDeclarationRows(db, workedExampleRows()); }),
          started(app->principal().startupDone()) {}

    bool started;
};

} // namespace fixtures
