// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ui/Application.h"
#include "app/ui/TFPrincipal.h"
#include "fixtures/TestDatabase.h"
#include "ports/ArchiveTools.h"
#include "ui_fixtures/ScreenHarness.h"

#include <QAction>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace fixtures {

// The whole program over a test database, started as the user starts it: `prepare` loads the
// rows the test needs first; the constructor returns once the start-up sequence has run.
struct ProgramUnderTest {
    TestDatabase db;
    QTemporaryDir tmp;
    store::EngineConfig config{tmp.filePath("engine.ini")};
    ports::BuiltInArchiver tools;
    std::unique_ptr<app::Application> app;

    explicit ProgramUnderTest(const std::function<void(TestDatabase&)>& prepare = {}) {
        if (prepare) prepare(db);
        config.addAlias("Korvane", db.dir(), "PARADOX");
        app = std::make_unique<app::Application>(tmp.path(), config, tools);
        app::TFPrincipal& w = app->principal();
        w.show();
        w.activateWindow();
        EXPECT_TRUE(waitUntil([&] { return w.startupDone(); }));
    }
    // The main-menu entry of that component name.
    QAction& entry(const char* component) const {
        return *app->principal().entry(QString::fromLatin1(component));
    }
};

} // namespace fixtures
