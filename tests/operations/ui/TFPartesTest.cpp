// SPDX-License-Identifier: GPL-3.0-or-later
// The read-only list of a committed operation's parties.
#include "operations/ui/TFPartes.h"

#include "fixtures/PartyEntry.h"
#include "store/TDModulo.h"
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

using fixtures::control;

// Commits an operation with two parties through the entry workflow fixture, then opens the parties
// screen on that same data module. It checks the screen's title, two column headers, the two names
// in either row order, that the grid takes no edits, and the back button's caption and tooltip.
// Clicking that button closes the screen.
TEST(TFPartes, ListsThePartiesOfTheCommittedOperation) {
    fixtures::PartyEntry e;
    e.workflow.start();
    e.enterVehicleOperation();
    ASSERT_TRUE(e.addParty(3));
    ASSERT_TRUE(e.addParty(1));
    ASSERT_EQ(e.accept(), operations::EntryWorkflow::Outcome::Committed);

    operations::ui::TFPartes screen(*e.dm);
    fixtures::execScreen(screen, [&](QWidget& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Partes Intervinientes"));
        auto& grid = control<QTableWidget>(w, "DBGrid1");
        EXPECT_EQ(grid.horizontalHeaderItem(0)->text(), "Razon Social");
        EXPECT_EQ(grid.horizontalHeaderItem(2)->text(), "N° Doc.");
        ASSERT_EQ(grid.rowCount(), 2);
        QStringList names = {grid.item(0, 0)->text(), grid.item(1, 0)->text()};
        // The test does not fix the rows' order, so the names are sorted before they are compared.
        names.sort();
        EXPECT_EQ(names, (QStringList{"NUÑEZ SRL", "PEREZ JUAN"}));
        EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
        auto& volver = control<QPushButton>(w, "BitBtn7");
        EXPECT_EQ(volver.text(), "&Volver");
        EXPECT_EQ(volver.toolTip(), "Pantalla Anterior");
        fixtures::click(w, "BitBtn7");
    });
}
