// SPDX-License-Identifier: GPL-3.0-or-later
// The backup and restore screens as the program plugs them into its menu, with real message
// boxes.
#include "app/ui/Application.h"
#include "app/ui/TFPrincipal.h"
#include "fixtures/TestDatabase.h"
#include "maintenance/Backup.h"
#include "maintenance/ui/TFRecuperar_Backup.h"
#include "ports/ArchiveTools.h"
#include "ui_fixtures/ProgramUnderTest.h"
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Hashes a file's whole contents with SHA-256, so the tests can tell whether a table file on disk
// changed, rather than checking individual rows.
QByteArray digestOf(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The program over a test database with the rows these tests need.
struct Program : fixtures::ProgramUnderTest {
    // The test database holds two months in TMeses, so a later load of one month gives the file a
    // different digest from the backed-up one.
    Program()
        : ProgramUnderTest([](fixtures::TestDatabase& db) {
              db.load("TMeses", "Nro_mes,Mes\n1,Enero\n2,Febrero\n");
          }) {}
};

// One run through both menu entries: a backup, then a restore screen driven through each refusal
// and each declined question before the restore that goes through.
TEST(BackupScreens, ABackupFromTheMenuThenARestoreAfterItsQuestions) {
    Program p;
    // The expected path is built with the same helpers the backup uses: the default backup
    // directory under the database directory, and a name made from today's date.
    const QString archive = QDir(maintenance::defaultBackupDirectory(p.db.dir()))
                                .filePath(maintenance::backupArchiveName(QDate::currentDate()));
    {
        // The driver answers modal windows in the order they open: first the backup screen, then
        // the message box that the handler's clicks raise.
        fixtures::ModalDriver modals;
        modals.then([](QWidget& screen) {
            EXPECT_EQ(screen.windowTitle(), QStringLiteral("Copia de Respaldo"));
            fixtures::click(screen, "BitBtn1");
            fixtures::click(screen, "BitBtn2");
        });
        modals.thenMessageBox(QMessageBox::Ok);
        p.entry("GenerarCopiadeRespaldo1").trigger();
        ASSERT_EQ(modals.messages.size(), 1u);
        // Captions are compared exactly, leading spaces included: this one has one space, the
        // restore's first refusal has none and its second question has two.
        EXPECT_EQ(modals.messages[0].caption, QStringLiteral(" Atención"));
        // The message says where the archive went.
        EXPECT_EQ(modals.messages[0].text,
                  QStringLiteral("Transacción Finalizada con Exito.\n\nArchivo: ") + archive);
        ASSERT_TRUE(QFileInfo::exists(archive));
    }
    // The digest is taken after the backup, so a restore that works must bring the file back to
    // exactly this value.
    const QByteArray backedUp = digestOf(p.db.path("TMeses.DB"));
    p.db.load("TMeses", "Nro_mes,Mes\n1,Enero\n");
    ASSERT_NE(digestOf(p.db.path("TMeses.DB")), backedUp);

    // The screen is looked up before the menu opens it, and the chooser is injected here, so the
    // test relies on the menu showing this same instance.
    auto* screen = p.app->principal().findChild<maintenance::ui::TFRecuperar_Backup*>();
    ASSERT_TRUE(screen);
    // "&Abrir" gets the archive path from this lambda instead of a file dialog, so Edit1 ends up
    // holding the archive.
    screen->setFileChooser([&](QWidget*, const QString&) { return archive; });
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        EXPECT_FALSE(fixtures::control<QPushButton>(w, "BitBtn1").isEnabled());
        fixtures::click(w, "BitBtn2"); // "&Abrir"
        auto& path = fixtures::control<QLineEdit>(w, "Edit1");
        EXPECT_EQ(path.text(), archive);
        path.clear();
        fixtures::click(w, "BitBtn1"); // no file
        path.setText(p.tmp.filePath("otra.zip"));
        fixtures::click(w, "BitBtn1"); // not a backup
        path.setText(archive);
        fixtures::click(w, "BitBtn1"); // No at the first question
        fixtures::click(w, "BitBtn1"); // No at the second
        // Declining either question leaves the table file as it was after the one-row load.
        EXPECT_NE(digestOf(p.db.path("TMeses.DB")), backedUp);
        fixtures::click(w, "BitBtn1"); // restored
        fixtures::click(w, "BitBtn3");
    });
    // Each BitBtn1 click above uses up these answers in order: empty path (message 0), a
    // non-backup path (message 1), then three tries on the archive. Each try first shows the agent
    // message with Ok, then asks the questions: No at the first question (messages 2-3), Yes then
    // No (4-6), Yes twice then success (7-10). That makes 11.
    modals.thenMessageBox(QMessageBox::Ok);
    modals.thenMessageBox(QMessageBox::Ok);
    // Each restore first says whose data the copy holds.
    modals.thenMessageBox(QMessageBox::Ok).thenMessageBox(QMessageBox::No);
    modals.thenMessageBox(QMessageBox::Ok);
    modals.thenMessageBox(QMessageBox::Yes).thenMessageBox(QMessageBox::No);
    modals.thenMessageBox(QMessageBox::Ok);
    modals.thenMessageBox(QMessageBox::Yes).thenMessageBox(QMessageBox::Yes);
    modals.thenMessageBox(QMessageBox::Ok);
    p.entry("RecuperarDesdeCopiadeRespaldo1").trigger();
    EXPECT_TRUE(modals.done());
    // Eleven messages, as traced over the queued answers.
    ASSERT_EQ(modals.messages.size(), 11u);
    EXPECT_EQ(modals.messages[0].caption, QStringLiteral("Atención"));
    EXPECT_EQ(modals.messages[0].text,
              QStringLiteral("No ha Seleccionado Ningún Archivo a Recuperar."));
    EXPECT_EQ(
        modals.messages[1].text,
        QStringLiteral("No ha Seleccionado una Copia de Respaldo de la Base de Datos de VELDRA."));
    // The program's database has no TAgentes rows, so every try on the archive starts with this
    // message.
    EXPECT_EQ(modals.messages[2].text,
              QStringLiteral("La copia no contiene los datos de ningún agente."));
    EXPECT_EQ(modals.messages[3].caption, QStringLiteral(" Atención"));
    EXPECT_EQ(modals.messages[6].caption, QStringLiteral("  Atención"));
    EXPECT_EQ(modals.messages[10].text, QStringLiteral("Transacción Finalizada con Exito."));
    // After the restore the table matches the backup byte for byte, the tables are open again and
    // the backup entry is usable.
    EXPECT_EQ(digestOf(p.db.path("TMeses.DB")), backedUp);
    EXPECT_TRUE(p.app->dataModule().tablesOpen());
    EXPECT_TRUE(p.entry("GenerarCopiadeRespaldo1").isEnabled());
}

// Another office's copy opens with the same key: before the usual questions the clerk reads
// whose data it holds and is asked once more; No leaves the database as it was.
TEST(BackupScreens, ACopyOfAnotherAgentIsToldWhoseItIsAndAskedOnceMore) {
    // The copy is made while TAgentes names one agent, and the database is then given another, so
    // the two agents differ.
    Program p;
    const QByteArray header = "Agente_id,Razon_social,Cuit\n";
    p.db.load("TAgentes", header + "1,REGISTRO ÑANDÚ SRL,30712345671\n");
    // The archive is written under the temporary directory, not the default backup directory, and
    // its path is returned.
    const QString archive =
        maintenance::backupDatabase(p.db.dir(), p.tmp.filePath("otra"), QDate::currentDate());
    p.db.load("TAgentes", header + "1,REGISTRO CENTRAL,20123456786\n");
    // Closing and reopening the tables makes the program read the replaced agent row, which the
    // question then reports as the current agent.
    p.app->dataModule().closeAll();
    p.app->dataModule().openAll();
    const QByteArray current = digestOf(p.db.path("TAgentes.DB"));

    auto* screen = p.app->principal().findChild<maintenance::ui::TFRecuperar_Backup*>();
    ASSERT_TRUE(screen);
    screen->setFileChooser([&](QWidget*, const QString&) { return archive; });
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        fixtures::click(w, "BitBtn2"); // "&Abrir"
        fixtures::click(w, "BitBtn1"); // No to the copy of another agent
        EXPECT_EQ(digestOf(p.db.path("TAgentes.DB")), current);
        fixtures::click(w, "BitBtn1"); // Yes, then the usual questions
        fixtures::click(w, "BitBtn3");
    });
    // The first click's No takes one message. The second click takes Yes to the other agent, then
    // Yes to both usual questions, then Ok on the success message: five in all.
    modals.thenMessageBox(QMessageBox::No);
    modals.thenMessageBox(QMessageBox::Yes);
    modals.thenMessageBox(QMessageBox::Yes).thenMessageBox(QMessageBox::Yes);
    modals.thenMessageBox(QMessageBox::Ok);
    p.entry("RecuperarDesdeCopiadeRespaldo1").trigger();
    EXPECT_TRUE(modals.done());
    ASSERT_EQ(modals.messages.size(), 5u);
    EXPECT_EQ(modals.messages[0].text,
              QStringLiteral("La copia pertenece a: REGISTRO ÑANDÚ SRL (CUIT 30712345671)\n"
                             "El agente de la base de datos actual es: REGISTRO CENTRAL (CUIT "
                             "20123456786)\n\n¿Desea Restaurar la Copia de Otro Agente?"));
    EXPECT_EQ(modals.messages[4].text, QStringLiteral("Transacción Finalizada con Exito."));
    // After the Yes path, the agent table no longer matches the one taken before the restore.
    EXPECT_NE(digestOf(p.db.path("TAgentes.DB")), current);
}

// A table file removed while the restore screen is open is found missing when the screen closes;
// after that, only the restore entry stays enabled.
TEST(BackupScreens, ClosingTheRestoreScreenWithTablesMissingLeavesOnlyTheRestore) {
    Program p;
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        QFile::remove(p.db.path("TAgentes.DB"));
        fixtures::click(w, "BitBtn3");
    });
    modals.thenMessageBox(QMessageBox::Ok);
    p.entry("RecuperarDesdeCopiadeRespaldo1").trigger();
    ASSERT_EQ(modals.messages.size(), 1u);
    EXPECT_EQ(modals.messages[0].caption, QStringLiteral("  Atención"));
    // Only the start of the text is checked.
    EXPECT_TRUE(modals.messages[0].text.startsWith(
        QStringLiteral("No se ha/n Encontrado el/los Archivo/s de la Base de Datos.")));
    EXPECT_FALSE(p.entry("RepararBasedeDatos1").isEnabled());
    EXPECT_FALSE(p.entry("GenerarCopiadeRespaldo1").isEnabled());
    EXPECT_TRUE(p.entry("RecuperarDesdeCopiadeRespaldo1").isEnabled());
}

} // namespace
