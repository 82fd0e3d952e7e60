// SPDX-License-Identifier: GPL-3.0-or-later
// The declarations screen as the program plugs it into its menu.
#include "ui_fixtures/ProgramFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTableWidget>

namespace {

// Triggering the menu entry runs the declarations screen modally, and ModalDriver answers each
// modal in turn. The first handler sees the declarations screen, and its click on BBGenInforme
// opens the report selection, which the second handler closes. Only after that does BitBtn1 close
// the declarations screen.
TEST(DeclarationScreensInProgram, GeneracionDeDDJJOpensTheDeclarationsAndTheirReports) {
    fixtures::ProgramOnWorkedExample program;
    ASSERT_TRUE(program.started);
    app::TFPrincipal& w = program.app->principal();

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
    // trigger returns only after both queued handlers have run. done() then confirms that none was
    // left waiting.
    entry.trigger();
    EXPECT_TRUE(modals.done());
}

} // namespace
