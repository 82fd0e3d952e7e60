// The declarations screen as the program plugs it into its menu.
#include "app/ui/Application.h"
#include "app/ui/TFPrincipal.h"
#include "fixtures/DeclarationData.h"
#include "ports/ArchiveTools.h"
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

TEST(DeclarationScreensInProgram, GeneracionDeDDJJOpensTheDeclarationsAndTheirReports) {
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

    QAction& entry = *w.entry(QStringLiteral("Administracin2"));
    ASSERT_TRUE(entry.isEnabled());
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& screen) {
        EXPECT_EQ(screen.objectName(), QStringLiteral("TFDeclaraciones_Mensuales"));
        auto& grid = fixtures::control<QTableWidget>(screen, "DBGrid1");
        ASSERT_EQ(grid.rowCount(), 1);
        EXPECT_EQ(grid.item(0, 7)->text(), QStringLiteral("$ 123.46"));
        fixtures::click(screen, "BBGenInforme"); // returns when the report selection closes
        fixtures::click(screen, "BitBtn1");
    });
    modals.then([](QWidget& screen) {
        EXPECT_EQ(screen.objectName(), QStringLiteral("TFGenerar_Informes"));
        fixtures::click(screen, "BitBtn2");
    });
    entry.trigger();
    EXPECT_TRUE(modals.done());
}

} // namespace
