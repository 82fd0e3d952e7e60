// The operations register as the program plugs it into its menu.
#include "app/ui/Application.h"
#include "app/ui/TFPrincipal.h"
#include "fixtures/DeclarationData.h"
#include "ports/ArchiveTools.h"
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTableView>
#include <QTemporaryDir>

TEST(RegisterInProgram, OperacionesOpensTheRegisterOnItsFirstTab) {
    fixtures::TestDatabase db;
    fixtures::loadDeclarationRows(db, fixtures::workedExampleRows());
    QTemporaryDir tmp;
    store::EngineConfig config{tmp.filePath("engine.ini")};
    config.addAlias("Korvane", db.dir(), "PARADOX");
    ports::BuiltInArchiver tools;
    app::Application app(tmp.path(), config, tools);
    app::TFPrincipal& w = app.principal();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(fixtures::waitUntil([&] { return w.startupDone(); }));

    QAction& entry = *w.entry(QStringLiteral("Operaciones2"));
    ASSERT_TRUE(entry.isEnabled());
    const int pending = app.dataModule().TOperaciones->recordCount();
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& screen) {
        EXPECT_EQ(screen.windowTitle(), QStringLiteral("VREL - Operaciones"));
        auto& grid = fixtures::control<QTableView>(screen, "DBGrid1");
        EXPECT_LE(grid.model()->rowCount(), pending);
        fixtures::click(screen, "BitBtn7");
    });
    entry.trigger();
    EXPECT_TRUE(modals.done());
}
