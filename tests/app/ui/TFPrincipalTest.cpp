// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and the program's start-up: the menu, the picture, the start-up sequence on
// the first activation, the agent entry, the update entries and the about box.
#include "app/ui/TFPrincipal.h"
#include "app/ui/Application.h"
#include "app/ui/Picture.h"
#include "app/ui/TFAcercaDe.h"
#include "fixtures/TestDatabase.h"
#include "maintenance/Backup.h"
#include "maintenance/BackupHistory.h"
#include "shell/StartupSequence.h"
#include "store/Formats.h"
#include "store/TDModulo.h"
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <cstdlib>

namespace {

// Test implementation of ports::ArchiveTools: `present` is what available() reports, so a test can
// set it to false before start() and the program runs as if no archiver were installed.
struct Tools : ports::ArchiveTools {
    bool present = true;
    bool available() const override { return present; }
};

// The program over a test database: an engine configuration of its own whose alias points at
// eighteen table files the test fills.
struct Program {
    // The table files live here; a test loads rows into them or removes one before calling
    // start(), so the program sees that state at startup.
    fixtures::TestDatabase db;
    // Holds engine.ini, and its path is also the directory passed to Application.
    QTemporaryDir tmp;
    // Declared after tmp because members are built in declaration order, and this initializer
    // needs tmp's path to exist already.
    store::EngineConfig config{tmp.filePath("engine.ini")};
    Tools tools;
    // Stays null until start(), so principal(), enabled() and any dataModule() access need start()
    // first.
    std::unique_ptr<app::Application> app;

    // The alias is registered in the constructor, ahead of any start(), so the Application built
    // later finds the test database through it.
    Program() { config.addAlias("Korvane", db.dir(), "PARADOX"); }
    // Builds a new Application from config and tools as they are now; db and tools must be
    // prepared before this call.
    app::Application& start() {
        app = std::make_unique<app::Application>(tmp.path(), config, tools);
        return *app;
    }
    app::TFPrincipal& principal() { return app->principal(); }
    // Shows the main window and lets its first activation run the start-up sequence.
    void showAndWaitForStartup() {
        principal().show();
        principal().activateWindow();
        // The wait polls until the sequence reports it is done; it is an EXPECT so a test that
        // never gets activation still runs its later checks.
        EXPECT_TRUE(fixtures::waitUntil([&] { return principal().startupDone(); }))
            << "the main window never became active";
        // qWait processes events for 10 ms, so anything posted while the sequence finished is
        // handled before the test inspects the window.
        QTest::qWait(10);
    }
    bool enabled(const char* component) {
        QAction* a = principal().entry(component);
        // A missing entry fails here with its component name, and the function then returns false
        // instead of dereferencing a null action.
        EXPECT_NE(a, nullptr) << component;
        return a && a->isEnabled();
    }
};

// CSV for TAgentes: a header and one agent row; loading it before start() means startup already
// finds an agent.
const QByteArray kAgent = "Agente_id,Razon_social,Cuit\n1,REGISTRO SECCIONAL,20123456786\n";

// Every entry of the menu, with its place: submenu captions on the path.
QStringList menuTree(const QList<QAction*>& actions, const QString& path = {}) {
    QStringList out;
    // The walk is depth-first: a submenu's own line comes first, then its entries, in menu order.
    for (QAction* a : actions) {
        // Separators have no name or caption, so they are skipped rather than adding empty lines.
        if (a->isSeparator()) continue;
        const QString here = path + a->text();
        out << a->objectName() + " " + here;
        // The child path is the parent caption plus " / ". For example, Informe1 under
        // &Administración, &Actualizaciones e Informes and &Instrumentos, Actos y/o Operación
        // becomes "Informe1 &Administración / &Actualizaciones e Informes / &Instrumentos, Actos
        // y/o Operación / &Informe".
        if (QMenu* m = a->menu()) out << menuTree(m->actions(), here + " / ");
    }
    return out;
}

// The whole tree is compared in order, so adding, moving or renaming an entry, or changing a
// shortcut ampersand, fails this test.
TEST(TFPrincipal, TheWholeMenuWithItsCaptionsAndComponentNames) {
    app::TFPrincipal w;
    const QStringList expected = {
        "DatosdelAgente1 &Datos del Agente",
        "DeclaracionesJuradas1 Declaraciones &Juradas",
        "Administracin2 Declaraciones &Juradas / &Generación de DDJJ",
        "Operaciones2 Declaraciones &Juradas / &Operaciones",
        "ConsultarOperaciones1 Declaraciones &Juradas / &Consultar Operaciones",
        "PadrondeRetenidos2 Declaraciones &Juradas / &Padron de Retenidos",
        "Administracin1 &Administración",
        "ActualizarTiposdeAgentes1 &Administración / &Actualizaciones e Informes",
        "Actualizacin1 &Administración / &Actualizaciones e Informes / &Instrumentos, Actos y/o "
        "Operación",
        "Actualizar1 &Administración / &Actualizaciones e Informes / &Instrumentos, Actos y/o "
        "Operación / &Actualizar",
        "Informe1 &Administración / &Actualizaciones e Informes / &Instrumentos, Actos y/o "
        "Operación / &Informe",
        "Detalle1 &Administración / &Actualizaciones e Informes / &Actualizar Actividades Agentes",
        "ActualizarModelosyAvaluosAut1 &Administración / &Actualizaciones e Informes / Actualizar "
        "A&valuos Automotores",
        "ActualizarIndicesdeActualizacin1 &Administración / &Actualizaciones e Informes / "
        "Actualizar I&ndices de Actualización",
        "ActualizarMonedas1 &Administración / &Actualizaciones e Informes / Actualizar &Monedas",
        "ActualizarMarcasyModelosAut1 &Administración / &Actualizaciones e Informes / Actualizar "
        "M&arcas y Modelos Aut.",
        "rtrt1 &Administración / &Actualizaciones e Informes / Actualizar &Parametros Generales",
        "ActulizarTiposdeAutomotores1 &Administración / &Actualizaciones e Informes / Actulizar "
        "&Tipos de Automotores",
        "RepararBasedeDatos1 &Administración / &Reparar Base de Datos",
        "GenerarCopiadeRespaldo1 &Administración / &Generar Copia de Respaldo",
        "RecuperarDesdeCopiadeRespaldo1 &Administración / Recuperar &Desde Copia de Respaldo",
        "SoftwareAuxiliar1 &Administración / &Software Auxiliar",
        "Acercade1 A&cerca de",
        "Salir1 &Salir",
    };
    EXPECT_EQ(menuTree(w.menuBar()->actions()), expected);
    // A window that has not been through startup leaves every named action enabled; any gating
    // happens later, in the start-up sequence.
    for (QAction* a : w.findChildren<QAction*>())
        if (!a->objectName().isEmpty())
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

TEST(TFPrincipal, CaptionBannersAndPicture) {
    app::TFPrincipal w;
    EXPECT_EQ(w.windowTitle(), "sellos");
    EXPECT_EQ(fixtures::control<QLabel>(w, "Panel1_linea1").text(),
              "Agente de Recaudación e Información Sellos");
    EXPECT_EQ(fixtures::control<QLabel>(w, "Panel1_linea2").text(),
              "Encargados de Registros Seccionales de la Propiedad ");
    EXPECT_EQ(fixtures::control<QLabel>(w, "Panel1_linea3").text(), "Automotor");
    // Panel2 must hold exactly three labels, no more.
    EXPECT_EQ(fixtures::control<QFrame>(w, "Panel2").findChildren<QLabel*>().size(), 3);

    // The picture is a JPEG read through Qt's JPEG plugin.
    QImageReader reader(QString::fromLatin1(app::kPicturePath));
    // The reader reports the format it will decode the file with, so the file at kPicturePath
    // itself must be readable as JPEG.
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("jpeg"));
    const QImage image = app::picture();
    // If loading fails, the reader's error string is printed to explain why.
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_GE(image.width(), 640);
}

TEST(TFPrincipal, NamesAreSpanishAndNumbersFollowTheProgramsFormatsWhateverTheMachinesSettings) {
    // The default QLocale is set to "C" and the C library's numeric locale to German, which uses
    // "," as the decimal mark; the checks below pass only if building the window replaces both.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    app::TFPrincipal w;
    // Calendars and Qt's dialogs name months and days in Spanish.
    EXPECT_EQ(QLocale().monthName(12), "diciembre");
    EXPECT_EQ(QLocale().dayName(1), "lunes");
    // Amounts are shown and read by the program's own formats, "." as decimal mark.
    EXPECT_EQ(store::formats::formatFloat(QStringLiteral("$ ##,###,###,##0.00"), 10000.5L),
              "$ 10 000.50");
    EXPECT_DOUBLE_EQ(static_cast<double>(store::formats::toFloat(QStringLiteral("1000.50"))),
                     1000.5);
    // A comma decimal is refused with ConversionError rather than read as some other number.
    EXPECT_THROW(store::formats::toFloat(QStringLiteral("1000,50")),
                 store::formats::ConversionError);
    // The C library reads numbers as "C" does.
    EXPECT_EQ(std::strtod("1.5", nullptr), 1.5);
}

TEST(Startup, OnAFreshDatabaseTheMenuOpensExceptDeclarations) {
    Program p;
    p.start();
    // Building the Application does not run the sequence; it waits until the window is first
    // activated.
    EXPECT_FALSE(p.principal().startupDone()) << "the sequence waits for the first activation";
    p.showAndWaitForStartup();
    for (const char* on :
         {"DatosdelAgente1", "ActualizarTiposdeAgentes1", "RepararBasedeDatos1",
          "GenerarCopiadeRespaldo1", "RecuperarDesdeCopiadeRespaldo1", "Acercade1", "Salir1"})
        EXPECT_TRUE(p.enabled(on)) << on;
    // Declarations stay closed until an agent row exists.
    EXPECT_FALSE(p.enabled("DeclaracionesJuradas1")) << "no agent yet";
    // With the archiver present, the Software Auxiliar entry is expected to be disabled.
    EXPECT_FALSE(p.enabled("SoftwareAuxiliar1")) << "the archiver is there";
    EXPECT_TRUE(p.principal().isVisible());
    const QWidget* focus = p.principal().focusWidget();
    // Startup leaves the keyboard focus on Panel1.
    EXPECT_EQ(focus ? focus->objectName() : QString(), "Panel1");
}

TEST(Startup, RunsOnceEvenWhenTheWindowIsActivatedAgain) {
    Program p;
    p.db.load("TAgentes", kAgent);
    p.start();
    p.showAndWaitForStartup();
    ASSERT_TRUE(p.enabled("DeclaracionesJuradas1"));
    // The entry is switched off by hand after startup; if the sequence ran again on a later
    // activation it would turn the entry back on.
    p.principal().entry("DeclaracionesJuradas1")->setEnabled(false);
    QDialog other;
    other.show();
    // Another window takes activation, and then the main window gets it back, which is a second
    // activation.
    other.activateWindow();
    QTest::qWait(20);
    other.hide();
    p.principal().activateWindow();
    QTest::qWait(20);
    EXPECT_FALSE(p.enabled("DeclaracionesJuradas1"));
}

TEST(Startup, AMissingFileIsToldAndOnlyRestoreAboutAndExitStayUsable) {
    Program p;
    // Removing one of the eighteen table files is enough to trigger the missing-file path.
    ASSERT_TRUE(QFile::remove(p.db.path("TRetenidos.DB")));
    p.start();
    fixtures::ModalDriver modals;
    // The answer is queued before the window is shown because the box appears during startup, and
    // ModalDriver answers boxes in the order they were queued.
    modals.thenMessageBox(QMessageBox::Ok);
    p.showAndWaitForStartup();
    ASSERT_EQ(modals.messages.size(), 1u);
    // The two leading spaces are part of the caption and are compared exactly.
    EXPECT_EQ(modals.messages[0].caption, "  Atención");
    EXPECT_EQ(modals.messages[0].text,
              "No se ha/n Encontrado el/los Archivo/s de la Base de Datos.\n\nSe habilitará solo "
              "la opción de Recuperación de Copia de Respaldo.");
    EXPECT_EQ(modals.messages[0].icon, QMessageBox::NoIcon);
    // With a table file missing, every entry that uses the database is turned off; only restore,
    // about and exit stay on.
    for (const char* off : {"DatosdelAgente1", "DeclaracionesJuradas1", "ActualizarTiposdeAgentes1",
                            "RepararBasedeDatos1", "GenerarCopiadeRespaldo1", "SoftwareAuxiliar1"})
        EXPECT_FALSE(p.enabled(off)) << off;
    for (const char* on : {"RecuperarDesdeCopiadeRespaldo1", "Acercade1", "Salir1"})
        EXPECT_TRUE(p.enabled(on)) << on;
    EXPECT_TRUE(p.principal().isVisible());
}

TEST(Startup, AMissingFileWithoutArchiverEndsTheProgram) {
    Program p;
    // Without an archiver, restoring from a backup is not possible either, so this path ends the
    // program.
    p.tools.present = false;
    ASSERT_TRUE(QFile::remove(p.db.path("TRetenidos.DB")));
    p.start();
    fixtures::ModalDriver modals;
    // Two answers are queued: one for the missing-file notice and one for the fatal error that
    // follows it.
    modals.thenMessageBox(QMessageBox::Ok).thenMessageBox(QMessageBox::Ok);
    p.principal().show();
    p.principal().activateWindow();
    // showAndWaitForStartup is not used here; this path ends with the window hidden, so the test
    // waits for that instead.
    EXPECT_TRUE(fixtures::waitUntil([&] { return !p.principal().isVisible(); }));
    ASSERT_EQ(modals.messages.size(), 2u);
    EXPECT_EQ(modals.messages[1].caption, " Error Grave");
    EXPECT_EQ(modals.messages[1].text, common::messageText(shell::StartupSequence::kFatalText));
    // This literal fragment checks part of the wording on its own, line break included, apart from
    // kFatalText.
    EXPECT_TRUE(modals.messages[1].text.contains(
        "\"Reestablecer Base de Datos de la\nCopia efectuada por la Reparación\"."));
    EXPECT_EQ(modals.messages[1].icon, QMessageBox::NoIcon);
}

// The agent screen as the registers subsystem provides it: a dialog on the agent row.
struct StandInAgent : QDialog {
    store::TDModulo* dm = nullptr;
    QString typedName;
    StandInAgent() {
        auto* guardar = new QPushButton("&Guardar", this);
        guardar->setObjectName("BitBtn1");
        connect(guardar, &QPushButton::clicked, this, [this] {
            dm->TAgentes->field("Razon_social").setText(typedName);
            accept();
        });
    }
};

TEST(Startup, SavingTheFirstAgentOpensDeclarationsWithoutRestarting) {
    Program p;
    p.start();
    StandInAgent agent;
    agent.dm = &p.app->dataModule();
    agent.typedName = "REGISTRO SECCIONAL";
    // The agent screen is given before startup, so the Datos del Agente entry opens this dialog.
    p.principal().setAgentScreen(agent);
    p.showAndWaitForStartup();
    ASSERT_FALSE(p.enabled("DeclaracionesJuradas1"));

    fixtures::ModalDriver modals;
    // When the dialog appears, the scripted step presses its Guardar button.
    modals.then([](QWidget& w) { fixtures::click(w, "BitBtn1"); });
    p.principal().entry("DatosdelAgente1")->trigger();
    EXPECT_TRUE(modals.done());
    // Declarations open as soon as the dialog closes, without going through startup again.
    EXPECT_TRUE(p.enabled("DeclaracionesJuradas1"));
    EXPECT_EQ(p.app->dataModule().TAgentes->recordCount(), 1);
    EXPECT_EQ(p.app->dataModule().TAgentes->field("Razon_social").asText(), "REGISTRO SECCIONAL");
}

TEST(TFPrincipal, UpdateEntriesShowTheirSuffixAndTheCaptionComesBack) {
    app::TFPrincipal w;
    QDialog update(&w);
    update.setWindowTitle("Actualizaciones del Sistema");
    w.setUpdateScreen(update);
    QStringList seen;
    fixtures::ModalDriver modals;
    // Nine steps: one for each entry in updateSuffixes, plus one for the repeated Monedas entry
    // below.
    for (int i = 0; i < 9; ++i)
        modals.then([&](QWidget& d) {
            seen << d.windowTitle();
            static_cast<QDialog&>(d).accept();
        });
    // Entries are triggered in the order updateSuffixes returns them, and that order matches the
    // expected captions below.
    for (const auto& [component, suffix] : app::TFPrincipal::updateSuffixes())
        w.entry(component)->trigger();
    // Triggering the same entry twice shows its suffix only once; it does not become "Monedas -
    // Monedas".
    w.entry("ActualizarMonedas1")->trigger(); // the same entry twice in a row
    EXPECT_EQ(seen, QStringList({"Actualizaciones del Sistema - Instrumentos, Actos y/o Operación",
                                 "Actualizaciones del Sistema - Actividades de Agentes",
                                 "Actualizaciones del Sistema - Avaluos Automotores",
                                 "Actualizaciones del Sistema - Indices de Actualización",
                                 "Actualizaciones del Sistema - Monedas",
                                 "Actualizaciones del Sistema - Marcas y Modelos de Aut.",
                                 "Actualizaciones del Sistema - Parametros Generales",
                                 "Actualizaciones del Sistema - Tipos Automotores",
                                 "Actualizaciones del Sistema - Monedas"}));
    // After all nine runs the dialog has its bare caption again.
    EXPECT_EQ(update.windowTitle(), "Actualizaciones del Sistema");
}

TEST(TFPrincipal, DatabaseScreensWorkWithEveryTableClosed) {
    Program p;
    p.start();
    QDialog repair(&p.principal());
    // Starts true so the test fails if the step never runs.
    bool openWhileShown = true;
    p.principal().setDatabaseScreen("RepararBasedeDatos1", repair);
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& d) {
        // Records whether the tables were open while the repair dialog was showing.
        openWhileShown = p.app->dataModule().tablesOpen();
        static_cast<QDialog&>(d).accept();
    });
    p.principal().entry("RepararBasedeDatos1")->trigger();
    EXPECT_FALSE(openWhileShown);
    // The tables are open again once the dialog has closed.
    EXPECT_TRUE(p.app->dataModule().tablesOpen());
}

TEST(TFAcercaDe, ShownFromTheMenuAndClosedWithVolver) {
    Program p;
    p.start();
    QStringList lines;
    QString caption;
    bool picture = false;
    fixtures::ModalDriver modals;
    // The step gathers the caption, every non-empty label text and whether Image1 has a picture,
    // checks the Volver button's tooltip, and then presses that button to close the box.
    modals.then([&](QWidget& w) {
        caption = w.windowTitle();
        for (QLabel* l : w.findChildren<QLabel*>())
            if (!l->text().isEmpty()) lines << l->text();
        picture = !fixtures::control<QLabel>(w, "Image1").pixmap().isNull();
        EXPECT_EQ(fixtures::control<QPushButton>(w, "BitBtn1").toolTip(), "Pantalla Anterior");
        fixtures::click(w, "BitBtn1");
    });
    p.principal().entry("Acercade1")->trigger();
    EXPECT_EQ(caption, "Acerca de");
    EXPECT_TRUE(picture);
    EXPECT_TRUE(lines.contains("Agente de Recaudación e Información"));
    EXPECT_TRUE(lines.contains("Registro del Automotor"));
    EXPECT_TRUE(lines.contains("Versión 2.3"));
}

// With no backup the status line says so in red, and closing asks for one: Yes writes it into
// "Respaldo", tells how it went, and the program ends.
TEST(TFPrincipal, SalirAsksForADueBackupAndEndsTheProgram) {
    Program p;
    p.start();
    p.showAndWaitForStartup();
    // The status label reflects the backup history read at startup.
    const QLabel* status = p.principal().backupStatusLabel();
    EXPECT_EQ(status->text(), "No existe ninguna Copia de Respaldo");
    EXPECT_TRUE(status->styleSheet().contains("red"));
    fixtures::ModalDriver modals;
    // Yes to the backup question, then Ok to the notice that reports the result.
    modals.thenMessageBox(QMessageBox::Yes).thenMessageBox(QMessageBox::Ok);
    p.principal().entry("Salir1")->trigger();
    EXPECT_FALSE(p.principal().isVisible());
    ASSERT_EQ(modals.messages.size(), 2u);
    EXPECT_EQ(modals.messages[0].caption, " Atención");
    EXPECT_EQ(modals.messages[0].text,
              "No existe ninguna Copia de Respaldo. ¿Desea Generar una Copia de Respaldo Ahora?");
    EXPECT_TRUE(modals.messages[1].text.startsWith("Transacción Finalizada con Exito."))
        << modals.messages[1].text.toStdString();
    // The archive must be in "Respaldo" under the database directory, named after today's date,
    // and pass verification.
    EXPECT_TRUE(maintenance::isVerifiedArchive(
        QDir(p.db.dir())
            .filePath("Respaldo/" + maintenance::backupArchiveName(QDate::currentDate()))));
}

// A backup of today: the status line shows its date, not in red, and closing asks nothing.
TEST(TFPrincipal, SalirWithARecentBackupEndsTheProgramAtOnce) {
    Program p;
    // A backup dated today is written to the default directory before start(), so startup finds a
    // recent one.
    maintenance::backupDatabase(p.db.dir(), maintenance::defaultBackupDirectory(p.db.dir()),
                                QDate::currentDate());
    p.start();
    p.showAndWaitForStartup();
    const QLabel* status = p.principal().backupStatusLabel();
    EXPECT_EQ(status->text(),
              "Última Copia de Respaldo: " + QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_FALSE(status->styleSheet().contains("red"));
    fixtures::ModalDriver modals;
    p.principal().entry("Salir1")->trigger();
    EXPECT_FALSE(p.principal().isVisible());
    // With a backup that is not due, closing shows no message box at all.
    EXPECT_TRUE(modals.messages.empty());
}

} // namespace
