// SPDX-License-Identifier: GPL-3.0-or-later
// The register screens as the program plugs them into its menu.
#include "app/ui/Application.h"
#include "app/ui/TFPrincipal.h"
#include "fixtures/TestDatabase.h"
#include "ports/ArchiveTools.h"
#include "store/TDModulo.h"
#include "ui_fixtures/ProgramUnderTest.h"
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using fixtures::choose;
using fixtures::click;
using fixtures::typeInto;

namespace {

// The program over a test database with the rows these tests need.
struct Program : fixtures::ProgramUnderTest {
    // Loads a single agent kind before the program opens, so the kind drop-down of the agent
    // screen has the entry that the first test chooses by its text.
    Program()
        : ProgramUnderTest([](fixtures::TestDatabase& db) {
              db.load("TActividades_Agentes",
                      "Codigo_actividad,Descripcion\n01,ENCARGADO DE REGISTRO\n");
          }) {}
};

// With no agent row the declarations entry starts disabled. Saving the first agent through
// "DatosdelAgente1" must enable it within the same run and leave exactly one row in TAgentes.
TEST(RegisterScreensInProgram, FirstAgentOpensTheDeclarationsWithoutRestarting) {
    Program p;
    EXPECT_FALSE(p.entry("DeclaracionesJuradas1").isEnabled());
    // Each handler given to `then` deals with one modal window, in the order the windows appear.
    // `done()` is checked after the triggers to prove that every queued handler ran.
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        EXPECT_EQ(w.objectName(), QStringLiteral("TFAgente"));
        typeInto(w, "DBERazonAgente", "REGISTRO SECCIONAL 1");
        typeInto(w, "DBECuitAgente", "20123456786");
        choose(w, "DBLookupComboBox1", QStringLiteral("ENCARGADO DE REGISTRO"));
        typeInto(w, "DBEdit5", "CORDOBA 1");
        choose(w, "DBComboBox2", QStringLiteral("ROSARIO"));
        choose(w, "DBComboBox3", QStringLiteral("SANTA FE"));
        typeInto(w, "DBEdit6", "2000");
        typeInto(w, "DBEdit7", "CORDOBA 1");
        choose(w, "DBComboBox4", QStringLiteral("ROSARIO"));
        choose(w, "DBComboBox5", QStringLiteral("SANTA FE"));
        typeInto(w, "DBEdit8", "2000");
        // BitBtn1 is the agent screen's save button. Each control above must already hold a value,
        // or the save would be refused as incomplete.
        click(w, "BitBtn1");
    });
    p.entry("DatosdelAgente1").trigger();
    EXPECT_TRUE(modals.done());
    EXPECT_TRUE(p.entry("DeclaracionesJuradas1").isEnabled());
    EXPECT_EQ(p.app->dataModule().TAgentes->recordCount(), 1);
}

// Each menu entry must open its own modal screen, recognised by its title. "PadrondeRetenidos2"
// opens the register and "Informe1" opens the list of acts. Both are closed with BVolver so that
// the next trigger can run.
TEST(RegisterScreensInProgram, MenuEntriesShowTheRegisterAndTheActs) {
    Program p;
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("VREL - Padrón de Retenidos"));
        click(w, "BVolver");
    });
    modals.then([&](QWidget& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Actividades"));
        click(w, "BVolver");
    });
    p.entry("PadrondeRetenidos2").trigger();
    p.entry("Informe1").trigger();
    EXPECT_TRUE(modals.done());
}

} // namespace

// Two screens are checked: the agent screen on its first showing (closed with BitBtn2) and the
// register. Each must sit wholly inside the main window and be centred on it. The empty register's
// grid must need no sideways scrolling, and no column may be narrower than its header asks for.
TEST(RegisterScreensInProgram, DialogsOpenCentredInsideTheMainWindowAndTheGridFitsItsColumns) {
    Program p;
    const QRect main = p.app->principal().frameGeometry();
    struct Seen {
        QString name;
        QRect frame;
    };
    std::vector<Seen> seen;
    // Both flags start at the failing value, so the test fails if the register handler never runs.
    bool gridScrolls = true;
    bool titleCut = true;
    fixtures::ModalDriver modals;
    const auto record = [&](QWidget& w) {
        // Pending events are handled before the frame is read, so the geometry recorded is the one
        // the window ends up showing.
        QCoreApplication::processEvents();
        seen.push_back({w.objectName(), w.frameGeometry()});
    };
    modals.then([&](QWidget& w) {
        record(w);
        click(w, "BitBtn2");
    });
    modals.then([&](QWidget& w) {
        record(w);
        auto& grid = fixtures::control<QTableWidget>(w, "DBGrid1");
        gridScrolls = grid.horizontalScrollBar()->maximum() > 0;
        titleCut = false;
        // titleCut turns true as soon as any column is narrower than its header's size hint, and
        // then stays true.
        for (int c = 0; c < grid.columnCount(); ++c)
            titleCut = titleCut || grid.horizontalHeader()->sectionSize(c) <
                                       grid.horizontalHeader()->sectionSizeHint(c);
        click(w, "BVolver");
    });
    p.entry("DatosdelAgente1").trigger(); // the first showing of the agent screen
    p.entry("PadrondeRetenidos2").trigger();
    EXPECT_TRUE(modals.done());
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.name.toStdString());
        // A tolerance of 4 pixels, measured as |dx| + |dy|. An offset of (3, 1) gives 4 and
        // passes; an offset of (3, 2) gives 5 and fails.
        EXPECT_LE((s.frame.center() - main.center()).manhattanLength(), 4);
        EXPECT_TRUE(main.contains(s.frame));
    }
    // A horizontal scroll-bar maximum above 0 means the columns are wider than the grid.
    EXPECT_FALSE(gridScrolls) << "the empty register scrolls sideways";
    EXPECT_FALSE(titleCut);
}
