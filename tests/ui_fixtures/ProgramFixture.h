#pragma once

#include "app/ui/Application.h"
#include "app/ui/TFPrincipal.h"
#include "fixtures/DeclarationData.h"
#include "ports/ArchiveTools.h"
#include "ui_fixtures/ScreenHarness.h"

#include <QTemporaryDir>

#include <memory>

namespace fixtures {

// The whole program over the worked example of the declarations, its main window shown and
// its start-up sequence run, so that its menu entries can be triggered.
struct ProgramOnWorkedExample {
    ProgramOnWorkedExample() {
        loadDeclarationRows(db, workedExampleRows());
        config.addAlias("Korvane", db.dir(), "PARADOX");
        app = std::make_unique<app::Application>(tmp.path(), config, tools);
        app::TFPrincipal& w = app->principal();
        w.show();
        w.activateWindow();
        started = waitUntil([&] { return w.startupDone(); });
    }

    TestDatabase db;
    QTemporaryDir tmp;
    store::EngineConfig config{tmp.filePath("engine.ini")};
    ports::BuiltInArchiver tools;
    std::unique_ptr<app::Application> app;
    bool started = false;
};

} // namespace fixtures
