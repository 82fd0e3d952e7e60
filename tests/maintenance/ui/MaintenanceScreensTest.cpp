// SPDX-License-Identifier: GPL-3.0-or-later
// The repair and update screens, alone and as the program's menu opens them.
#include "app/ui/Application.h"
#include "app/ui/TFPrincipal.h"
#include "fixtures/TestDatabase.h"
#include "maintenance/ui/TFReparacion.h"
#include "ports/ArchiveTools.h"
#include "store/CsvTable.h"
#include "store/TDModulo.h"
#include "ui_fixtures/ProgramUnderTest.h"
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

using fixtures::click;
using fixtures::control;
using fixtures::visibleOf;

namespace {

// Names of the four memo panels; visibleOf reports which are shown. In these tests Memo1 shows
// while idle, Memo3 after a full repair and Memo4 after a partial one.
const QStringList kMemos = {"Memo1", "Memo2", "Memo3", "Memo4"};

// The program over a test database with the rows these tests need.
struct Program : fixtures::ProgramUnderTest {
    Program()
        : ProgramUnderTest([](fixtures::TestDatabase& db) {
              // TParametros gets the shipped rows from its table definition, so the parameter
              // defaults (CORRIMIENTO_VENCIMIENTO 15) are in place.
              db.load("TParametros", store::shippedCsv(store::tableDef("TParametros")));
          }) {}
};

// Runs the repair screen on its own over a data module, with one table file missing and another
// holding the wrong table.
TEST(TFReparacion, DamagedTablesEndWithTheNotRepairedMemoAndAnAccountPerTable) {
    fixtures::TestModule m;
    store::TDModulo& dm = m.create();
    // The tables are closed first so their files can be removed and replaced under the module.
    dm.closeAll();
    QFile::remove(m.db.path("TAgentes.DB"));
    // A file that opens with the key but holds no table of its own.
    {
        const QString p = m.db.path("TMeses.DB");
        QFile::remove(p);
        // The connection is destroyed at the end of the block, before the screen touches the file.
        store::Connection conn(p, store::Connection::Mode::Create);
        conn.exec("CREATE TABLE otra (x)");
    }
    maintenance::ui::TFReparacion screen(dm);
    // Repairing the file that holds only "otra" reports this error through the dialogs port, and
    // the test expects it.
    m.dialogs.expectError("Error Filling table structure");
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Reparación de Tablas"));
        EXPECT_EQ(visibleOf(w, kMemos), QStringList{"Memo1"});
        EXPECT_EQ(fixtures::linesOf(control(w, "Memo1")), QStringList{"Herramienta de Reparación"});
        EXPECT_EQ(control<QPushButton>(w, "BitBtn1").toolTip(),
                  QStringLiteral("Comienzo de Proceso de Reparación"));
        EXPECT_EQ(control<QPushButton>(w, "BitBtn2").toolTip(),
                  QStringLiteral("Pantalla Anterior"));
        EXPECT_EQ(control<QProgressBar>(w, "ProgressBar1").value(), 0);
        click(w, "BitBtn1");
        EXPECT_EQ(visibleOf(w, kMemos), QStringList{"Memo4"});
        EXPECT_EQ(fixtures::linesOf(control(w, "Memo4")),
                  (QStringList{"No se ha podido Reparar la totalidad de la ", "Base de Datos.",
                               "Contactese con V.R.E.L. o Receptoría", "mas cercana."}));
        // "&Reparar" stays disabled after a run, even one that failed.
        EXPECT_FALSE(control<QPushButton>(w, "BitBtn1").isEnabled());
        const auto& results = control<QListWidget>(w, "LBResultados");
        // One result line per table, 17 in all: a missing file (item 3) and a foreign table (item
        // 8) each get "no reparada", and a healthy empty table is rebuilt with its row count, 0.
        ASSERT_EQ(results.count(), 17);
        EXPECT_TRUE(results.item(3)->text().startsWith("TAGENTES: no reparada: falta el archivo"));
        EXPECT_TRUE(results.item(8)->text().startsWith("TMESES: no reparada:"));
        EXPECT_EQ(results.item(0)->text(),
                  QStringLiteral("TOPERACIONES: sana, reconstruida (0 registros)."));
        click(w, "BitBtn2");
    });
    screen.exec();
    EXPECT_TRUE(modals.done());
}

// From the menu the tables are closed while the screen is open and reopened once it is closed.
TEST(TFReparacion, TheMenuClosesTheTablesRepairsThemAllAndOpensThemAgain) {
    Program p;
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        EXPECT_EQ(w.objectName(), QStringLiteral("TFReparacion"));
        EXPECT_FALSE(p.app->dataModule().tablesOpen());
        click(w, "BitBtn1");
        EXPECT_EQ(visibleOf(w, kMemos), QStringList{"Memo3"});
        EXPECT_EQ(fixtures::linesOf(control(w, "Memo3")),
                  QStringList{"La Reparación se ha completado con exito."});
        EXPECT_FALSE(control<QPushButton>(w, "BitBtn1").isEnabled());
        click(w, "BitBtn2");
    });
    // A second opening starts idle, with "&Reparar" enabled again.
    modals.then([&](QWidget& w) {
        EXPECT_EQ(visibleOf(w, kMemos), QStringList{"Memo1"});
        EXPECT_TRUE(control<QPushButton>(w, "BitBtn1").isEnabled());
        click(w, "BitBtn2");
    });
    p.entry("RepararBasedeDatos1").trigger();
    EXPECT_TRUE(p.app->dataModule().tablesOpen());
    p.entry("RepararBasedeDatos1").trigger();
    EXPECT_TRUE(modals.done());
    // The single repair that ran left 17 files in Back, one per table.
    EXPECT_EQ(QDir(QDir(p.db.dir()).filePath("Back")).entryList(QDir::Files).size(), 17);
}

// A parameters file placed in "actualizaciones" is applied from the menu, and the new value is
// read without reopening the program.
TEST(TFActualizacion_Sistema, ParametersUpdatedFromTheMenuAreInForceAtOnce) {
    Program p;
    EXPECT_EQ(p.app->dataModule().parametros.CORRIMIENTO_VENCIMIENTO, 15);
    QByteArray csv = store::shippedCsv(store::tableDef("TParametros"));
    // Only the shift changes, 15 to 30. It is built into a separate database and copied in under
    // the upper-case file name.
    csv.replace("CORRIMIENTO_VENCIMIENTO,15,", "CORRIMIENTO_VENCIMIENTO,30,");
    fixtures::TestDatabase source;
    source.load("TParametros", csv);
    QDir(p.db.dir()).mkpath("actualizaciones");
    QFile::copy(source.path("TParametros.DB"),
                QDir(p.db.dir()).filePath("actualizaciones/TPARAMETROS.DB"));

    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        EXPECT_EQ(w.windowTitle(),
                  QStringLiteral("Actualizaciones del Sistema - Parametros Generales"));
        EXPECT_EQ(control<QPushButton>(w, "BitBtn1").text(),
                  QStringLiteral("&Comenzar Actualización"));
        EXPECT_EQ(control<QPushButton>(w, "BitBtn1").toolTip(),
                  QStringLiteral("Comenzar con la Actualización"));
        const auto& bar = control<QProgressBar>(w, "ProgressBar1");
        // The bar's maximum is 1 here, matching the single update file.
        EXPECT_EQ(bar.maximum(), 1);
        EXPECT_EQ(bar.value(), 0);
        click(w, "BitBtn1"); // the message, handled next
        EXPECT_EQ(bar.value(), 1);
        click(w, "BitBtn2");
    });
    modals.thenMessageBox(QMessageBox::Ok);
    // Opened again for another kind, with nothing to update: the kind's own message.
    modals.then([&](QWidget& w) {
        EXPECT_EQ(w.windowTitle(),
                  QStringLiteral("Actualizaciones del Sistema - Tipos Automotores"));
        click(w, "BitBtn1");
        click(w, "BitBtn2");
    });
    // The second kind has no files, so starting it gives an error and then the not-completed
    // message, each answered with Ok.
    modals.thenMessageBox(QMessageBox::Ok);
    modals.thenMessageBox(QMessageBox::Ok);
    p.entry("rtrt1").trigger();
    EXPECT_EQ(p.app->dataModule().parametros.CORRIMIENTO_VENCIMIENTO, 30);
    EXPECT_TRUE(p.app->dataModule().tablesOpen());
    p.entry("ActulizarTiposdeAutomotores1").trigger();
    EXPECT_TRUE(modals.done());
    ASSERT_EQ(modals.messages.size(), 3u);
    EXPECT_EQ(modals.messages[0].caption, QStringLiteral("Atención"));
    EXPECT_EQ(modals.messages[0].text, QStringLiteral("Actualización Realizada con Exito."));
    EXPECT_EQ(modals.messages[1].caption, QStringLiteral("  Error"));
    EXPECT_EQ(modals.messages[1].text,
              QStringLiteral("No se Encuentran los Archivos Necesarios para Realizar\nla "
                             "Actualización de los Tipos Automotores."));
    EXPECT_EQ(modals.messages[2].text, QStringLiteral("No se ha completado la Actualización"));
    // The old parameters file is saved in Back before it is replaced.
    EXPECT_TRUE(QFileInfo::exists(QDir(p.db.dir()).filePath("Back/TParametros.DB")));
}

} // namespace
