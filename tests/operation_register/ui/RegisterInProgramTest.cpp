// SPDX-License-Identifier: GPL-3.0-or-later
// The operations register as the program plugs it into its menu.
#include "ui_fixtures/ProgramFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTableView>

// Opens the register from the main window's Operaciones2 entry on the worked example, and checks
// its title and that its grid never shows more rows than TOperaciones holds.
TEST(RegisterInProgram, OperacionesOpensTheRegisterOnItsFirstTab) {
    fixtures::ProgramOnWorkedExample program;
    ASSERT_TRUE(program.started);
    app::TFPrincipal& w = program.app->principal();

    QAction& entry = *w.entry(QStringLiteral("Operaciones2"));
    ASSERT_TRUE(entry.isEnabled());
    const int pending = program.app->dataModule().TOperaciones->recordCount();
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& screen) {
        EXPECT_EQ(screen.windowTitle(), QStringLiteral("VREL - Operaciones"));
        auto& grid = fixtures::control<QTableView>(screen, "DBGrid1");
        EXPECT_LE(grid.model()->rowCount(), pending);
        fixtures::click(screen, "BitBtn7");
    });
    // The register runs modally inside trigger(), so the queued handler, not this line, drives the
    // screen and ends by clicking BitBtn7.
    entry.trigger();
    EXPECT_TRUE(modals.done());
}
