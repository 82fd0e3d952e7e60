// SPDX-License-Identifier: GPL-3.0-or-later
// The backup places as the clerk meets them: the settings dialog, the list of archives on the
// restore screen, the reminder when the program closes or an export run ends, and the status
// line of the main window.
#include "declarations/ui/TFProgresoDisco.h"
#include "fixtures/DeclarationData.h"
#include "maintenance/Backup.h"
#include "maintenance/BackupHistory.h"
#include "maintenance/ui/BackupSettingsDialog.h"
#include "maintenance/ui/TFCopia_Respaldo.h"
#include "maintenance/ui/TFRecuperar_Backup.h"
#include "reports/ReportTestSupport.h"
#include "store/EngineConfig.h"
#include "store/TDModulo.h"
#include "ui_fixtures/ProgramUnderTest.h"
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

using ports::Dialogs;

// The file's whole content, or an empty array when it cannot be opened.
QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An unreadable file hashes as empty bytes, so it still gives a digest that can be compared.
QByteArray digestOf(const QString& path) {
    return QCryptographicHash::hash(contentOf(path), QCryptographicHash::Sha256);
}

// The row texts of the dialog's ListaLugares, from top to bottom.
QStringList placeTexts(const QWidget& dialog) {
    QStringList out;
    const auto& list = fixtures::control<QListWidget>(dialog, "ListaLugares");
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

// Writes the places list and the folder that stands for drive A into the INI file the engine
// reads; QSettings writes it when `s` is destroyed.
void writeSettings(const QString& file, const QStringList& places, const QString& driveA) {
    QSettings s(file, QSettings::IniFormat);
    s.setValue("Respaldo/Lugares", places);
    s.setValue("Unidades/A", driveA);
}

// The settings dialog over a module whose engine file names one place on drive A:, which a
// plain folder never counts as mounted.
struct SettingsDialog {
    // The floppy folder and the settings are written before m.create(), so the module reads them
    // at creation. The picker is then replaced by a stub.
    SettingsDialog() {
        QDir().mkpath(floppy());
        writeSettings(m.config.file(), {"A:\\COPIAS"}, floppy());
        m.create();
        dialog = std::make_unique<maintenance::ui::BackupSettingsDialog>(*m.dm);
        // The stub records the folder it was opened at and answers the next queued folder, or an
        // empty string, meaning cancel, once the queue is empty.
        dialog->setFolderChooser([this](QWidget*, const QString& start) {
            starts << start;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
        dialog->show();
    }
    // The folder that the settings map to drive A.
    QString floppy() const { return m.tmp.filePath("disquetera"); }

    fixtures::TestModule m;
    std::unique_ptr<maintenance::ui::BackupSettingsDialog> dialog;
    QStringList answers; // the folders the picker answers, in turn; empty is "Cancelar"
    // The start folder of each picker call, one per click of BAgregar.
    QStringList starts;
};

// Places added and removed through the picker are saved with the day count; duplicates are listed
// once, and folders on drive A are shown and saved as A: paths.
TEST(BackupSettings, PlacesAddedAndRemovedWithThePickerAreSavedWithTheDays) {
    SettingsDialog s;
    QTemporaryDir media;
    // A network folder whose name holds a comma and blanks, as offices name them.
    const QString shared = QDir(media.path()).filePath("Copias, oficina central");
    const QString stick = QDir(media.path()).filePath("PENDRIVE");
    QDir().mkpath(shared);
    QDir().mkpath(stick);
    // A folder inside the drive-A folder, so picking it yields an A: path.
    QDir().mkpath(s.floppy() + "/SEMANA");

    // The place saved on A: is listed with a note, because the plain folder standing for the drive
    // never counts as mounted.
    EXPECT_EQ(placeTexts(*s.dialog), QStringList{"A:\\COPIAS   (no disponible ahora)"});
    // 7 days when the file names no day count.
    EXPECT_EQ(fixtures::control<QSpinBox>(*s.dialog, "DiasRespaldo").value(), 7);
    // Quitar stays disabled while no row is chosen.
    EXPECT_FALSE(fixtures::control<QPushButton>(*s.dialog, "BQuitar").isEnabled());

    // Five picks: the stick, the shared folder, a folder on drive A, the stick again, then cancel.
    s.answers = {stick, shared, s.floppy() + "/SEMANA", stick, QString()};
    for (int i = 0; i < 5; ++i)
        fixtures::click(*s.dialog, "BAgregar");
    // The picker opened for each of the five clicks, the cancelled one included.
    EXPECT_EQ(s.starts.size(), 5);
    // The same folder twice is listed once; a folder of the drive follows the drive as "A:".
    EXPECT_EQ(placeTexts(*s.dialog), QStringList({"A:\\COPIAS   (no disponible ahora)", stick,
                                                  shared, "A:\\SEMANA   (no disponible ahora)"}));

    auto& list = fixtures::control<QListWidget>(*s.dialog, "ListaLugares");
    // Chooses A:\COPIAS, which Quitar then removes.
    list.setCurrentRow(0);
    fixtures::click(*s.dialog, "BQuitar");
    fixtures::control<QSpinBox>(*s.dialog, "DiasRespaldo").setValue(10);
    fixtures::click(*s.dialog, "BAceptar");
    EXPECT_FALSE(s.dialog->isVisible());

    const store::EngineConfig saved(s.m.config.file());
    // Saved in list order, after the removal, with the drive folder kept as "A:\SEMANA".
    EXPECT_EQ(saved.backupPlaces(), QStringList({stick, shared, "A:\\SEMANA"}));
    EXPECT_EQ(saved.backupDueDays(), 10);
    // The backup finds the places the dialog saved.
    const QList<maintenance::BackupPlace> places = maintenance::backupPlaces(s.m.db.dir(), saved);
    ASSERT_EQ(places.size(), 4);
    EXPECT_EQ(places[2].path, shared);
    EXPECT_EQ(places[3].path, s.floppy() + "/SEMANA");

    // Shown again, it reads what was saved.
    s.dialog->show();
    // Shown again, the dialog reloads the three saved places and the 10 days.
    EXPECT_EQ(placeTexts(*s.dialog).size(), 3);
    EXPECT_EQ(fixtures::control<QSpinBox>(*s.dialog, "DiasRespaldo").value(), 10);
}

// The database folder and its Respaldo folder are refused, Cancel leaves the engine file byte for
// byte, and a file that cannot be written keeps the dialog open.
TEST(BackupSettings, TheDatabaseFoldersAreRefusedAndCancelLeavesTheFile) {
    SettingsDialog s;
    const QByteArray before = contentOf(s.m.config.file());
    // The default backup folder of the database, created so the picker can name it.
    const QString respaldo = maintenance::defaultBackupDirectory(s.m.db.dir());
    QDir().mkpath(respaldo);
    const QString refused =
        QStringLiteral("La carpeta %1 es la de la base de datos o su carpeta Respaldo, que ya "
                       "recibe cada copia.\rElija un lugar fuera de este disco: un pendrive, una "
                       "carpeta de red o la unidad A:.");
    // Given as the picker gives it, and through a different spelling of the same folder.
    s.m.dialogs.expect(" Atención", refused.arg(s.m.db.dir()));
    s.m.dialogs.expect(" Atención", refused.arg(respaldo));
    // The database folder, then Respaldo spelled with "/./" and a trailing slash; the second
    // refusal names it as the plain Respaldo path.
    s.answers = {s.m.db.dir(), s.m.db.dir() + "/./Respaldo/"};
    fixtures::click(*s.dialog, "BAgregar");
    fixtures::click(*s.dialog, "BAgregar");
    // Only the original A: row remains.
    EXPECT_EQ(placeTexts(*s.dialog).size(), 1);

    // An accepted folder and 30 days, then Cancel: the file keeps its bytes.
    s.answers = {s.m.tmp.path()};
    fixtures::click(*s.dialog, "BAgregar");
    fixtures::control<QSpinBox>(*s.dialog, "DiasRespaldo").setValue(30);
    fixtures::click(*s.dialog, "BCancelar");
    EXPECT_EQ(contentOf(s.m.config.file()), before);

    // An engine file that cannot be written is told and the dialog stays with its changes.
    s.dialog->show();
    // Cancel dropped the earlier addition, so after this one the list holds two rows.
    s.answers = {s.m.tmp.path()};
    fixtures::click(*s.dialog, "BAgregar");
    const QString file = s.m.config.file();
    // Moves the file aside and puts a folder at its path, so it cannot be written as a file.
    ASSERT_TRUE(QFile::rename(file, file + ".guardado"));
    ASSERT_TRUE(QDir().mkpath(file));
    s.m.dialogs.expect(" Atención", "No se puede escribir " + file + ".");
    fixtures::click(*s.dialog, "BAceptar");
    // The dialog stays open with both of its rows.
    EXPECT_TRUE(s.dialog->isVisible());
    EXPECT_EQ(placeTexts(*s.dialog).size(), 2);
    ASSERT_TRUE(QDir(file).removeRecursively());
    ASSERT_TRUE(QFile::rename(file + ".guardado", file));
    // With the file put back it equals `before`, so the failed save wrote nothing.
    EXPECT_EQ(contentOf(file), before);
    s.dialog->hide();
}

struct Program : fixtures::ProgramUnderTest {
    // TMeses gets two rows, then `prepare`, if given, runs on the same database before the program
    // starts.
    explicit Program(const std::function<void(fixtures::TestDatabase&)>& prepare = {})
        : ProgramUnderTest([&](fixtures::TestDatabase& db) {
              db.load("TMeses", "Nro_mes,Mes\n1,Enero\n2,Febrero\n");
              if (prepare) prepare(db);
          }) {}
    // Sets the places; the status line reads them at its next refresh.
    void setPlaces(const QStringList& places, int days = 7) {
        // Writes the places and the day count to the engine file.
        store::EngineConfig(config.file()).setBackupSettings(places, days);
    }
    QString respaldo() const { return maintenance::defaultBackupDirectory(db.dir()); }
};

// The dialog as the clerk reaches it: from the backup screen of the menu, over that screen.
TEST(BackupScreens, TheBackupScreenOpensTheSettingsAndTheyAreSaved) {
    // The settings dialog, opened from the backup screen of the menu, is a child of that screen
    // and saves the picked folder; the tables are open afterwards.
    Program p;
    const QString stick = p.tmp.filePath("pendrive");
    QDir().mkpath(stick);
    auto* screen = p.app->principal().findChild<maintenance::ui::TFCopia_Respaldo*>();
    ASSERT_TRUE(screen);
    screen->settings().setFolderChooser([&](QWidget*, const QString&) { return stick; });
    fixtures::ModalDriver modals;
    // The steps answer modal windows in the order they appear: the backup screen first, then the
    // settings dialog that BConfiguracion opens.
    modals.then([](QWidget& w) {
        fixtures::click(w, "BConfiguracion");
        fixtures::click(w, "BitBtn2");
    });
    modals.then([&](QWidget& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Configuración de Respaldo"));
        // The settings dialog's parent is the backup screen.
        EXPECT_EQ(w.parentWidget(), screen);
        fixtures::click(w, "BAgregar");
        fixtures::click(w, "BAceptar");
    });
    p.entry("GenerarCopiadeRespaldo1").trigger();
    EXPECT_TRUE(modals.done());
    EXPECT_EQ(store::EngineConfig(p.config.file()).backupPlaces(), QStringList{stick});
    EXPECT_TRUE(p.app->dataModule().tablesOpen());
}

// Writes an archive of the database into `folder`, dated `day`, and returns its path.
QString backupOf(const fixtures::TestDatabase& db, const QString& folder, const QDate& day) {
    return maintenance::backupDatabase(db.dir(), folder, day);
}

// The restore list shows archives from the default folder and from each configured place, newest
// first, marks a truncated one as unverified, and restores the chosen archive's tables.
TEST(BackupScreens, TheRestoreListShowsEveryPlaceNewestFirstAndRestoresTheOneChosen) {
    const QDate today = QDate::currentDate();
    Program p;
    const QString stick = p.tmp.filePath("Pendrive de la oficina de Registro Automotor");
    QDir().mkpath(stick);
    // The second place does not exist; it adds no rows and does not stop the list.
    p.setPlaces({stick, p.tmp.filePath("ausente")});
    const QString newest = backupOf(p.db, p.respaldo(), today.addDays(-1));
    const QString chosen = backupOf(p.db, stick, today.addDays(-3));
    // Digest of the two-row TMeses that the archives hold; the restore must give it back.
    const QByteArray backedUp = digestOf(p.db.path("TMeses.DB"));
    backupOf(p.db, p.respaldo(), today.addDays(-40));
    // A copy cut short on the stick: listed, but not as verified.
    const QString damaged = QDir(stick).filePath(maintenance::backupArchiveName(today.addDays(-2)));
    QFile::copy(newest, damaged);
    // Cut to half its size, so the archive on the stick dated two days ago no longer verifies.
    QFile::resize(damaged, QFileInfo(newest).size() / 2);
    // TMeses is left with one row, so the restore is visible.
    p.db.load("TMeses", "Nro_mes,Mes\n1,Enero\n");
    // An archive from elsewhere, for "&Abrir".
    const QString other = backupOf(p.db, p.tmp.filePath("traida"), today.addDays(-5));

    auto* screen = p.app->principal().findChild<maintenance::ui::TFRecuperar_Backup*>();
    ASSERT_TRUE(screen);
    screen->setFileChooser([&](QWidget*, const QString&) { return other; });
    const auto day = [](const QDate& d) { return d.toString("dd/MM/yyyy"); };
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        auto& list = fixtures::control<QTreeWidget>(w, "ListaCopias");
        // Four rows: one, two, three and forty days old, from both places; the "traida" archive is
        // not among them.
        ASSERT_EQ(list.topLevelItemCount(), 4);
        const QStringList days{day(today.addDays(-1)), day(today.addDays(-2)),
                               day(today.addDays(-3)), day(today.addDays(-40))};
        const QStringList states{"verificado", "sin verificar", "verificado", "verificado"};
        const QStringList places{QDir::toNativeSeparators(p.respaldo()), stick, stick,
                                 QDir::toNativeSeparators(p.respaldo())};
        for (int i = 0; i < 4; ++i) {
            const QTreeWidgetItem& row = *list.topLevelItem(i);
            EXPECT_EQ(row.text(0), days[i]) << i;
            EXPECT_TRUE(row.text(1).endsWith(" KB")) << i;
            EXPECT_EQ(row.text(2), places[i]) << i;
            EXPECT_EQ(row.text(3), states[i]) << i;
        }
        auto& path = fixtures::control<QLineEdit>(w, "Edit1");
        auto& restore = fixtures::control<QPushButton>(w, "BitBtn1");
        // Restore stays disabled until an archive is chosen.
        EXPECT_FALSE(restore.isEnabled());
        // "&Abrir" still takes an archive from anywhere; choosing from the list replaces it.
        fixtures::click(w, "BitBtn2");
        EXPECT_EQ(path.text(), other);
        // Row 2 is the archive from three days ago on the stick.
        list.setCurrentItem(list.topLevelItem(2));
        EXPECT_EQ(path.text(), chosen);
        EXPECT_TRUE(restore.isEnabled());
        fixtures::click(w, "BitBtn4"); // "Directorio por Defecto" lets go of it
        EXPECT_TRUE(path.text().isEmpty());
        EXPECT_FALSE(restore.isEnabled());
        list.setCurrentItem(list.topLevelItem(2));
        fixtures::click(w, "BitBtn1");
        fixtures::click(w, "BitBtn3");
    });
    modals.thenMessageBox(QMessageBox::Ok); // whose data: no agent in this test database
    // Both confirmations are answered Yes.
    modals.thenMessageBox(QMessageBox::Yes).thenMessageBox(QMessageBox::Yes);
    modals.thenMessageBox(QMessageBox::Ok);
    p.entry("RecuperarDesdeCopiadeRespaldo1").trigger();
    EXPECT_TRUE(modals.done());
    // Four messages, the last one reporting success.
    ASSERT_EQ(modals.messages.size(), 4u);
    EXPECT_EQ(modals.messages[3].text, QStringLiteral("Transacción Finalizada con Exito."));
    // TMeses is back to the two-row content the archive holds.
    EXPECT_EQ(digestOf(p.db.path("TMeses.DB")), backedUp);
    EXPECT_TRUE(p.app->dataModule().tablesOpen());
}

// The reminder as the program closes, and the status line that announced it.
TEST(BackupScreens, TheReminderOnCloseAsksOnlyWhenABackupIsDue) {
    const QDate today = QDate::currentDate();
    const QString ask = QStringLiteral("¿Desea Generar una Copia de Respaldo Ahora?");
    struct Case {
        const char* name;
        int ageOfNewest; // -1: no archive at all
        QString status;
        QString question; // empty: not asked
    } const cases[] = {
        {"ninguna", -1, "No existe ninguna Copia de Respaldo",
         "No existe ninguna Copia de Respaldo. " + ask},
        {"vencida", 10, "Última Copia de Respaldo: " + today.addDays(-10).toString("dd/MM/yyyy"),
         "La última Copia de Respaldo es del " + today.addDays(-10).toString("dd/MM/yyyy") +
             " (hace 10 días). " + ask},
        {"al día", 7, "Última Copia de Respaldo: " + today.addDays(-7).toString("dd/MM/yyyy"),
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The archive is written before the program starts, so the status line shows it from the
        // first refresh.
        Program p([&](fixtures::TestDatabase& db) {
            if (c.ageOfNewest >= 0)
                maintenance::backupDatabase(db.dir(), maintenance::defaultBackupDirectory(db.dir()),
                                            today.addDays(-c.ageOfNewest));
        });
        const QLabel& status = *p.app->principal().backupStatusLabel();
        EXPECT_EQ(status.text(), c.status);
        // The status line is styled red only in the cases that ask.
        EXPECT_EQ(status.styleSheet().contains("red"), !c.question.isEmpty());
        fixtures::ModalDriver modals;
        // The question is answered No.
        if (!c.question.isEmpty()) modals.thenMessageBox(QMessageBox::No);
        p.app->principal().close();
        EXPECT_TRUE(modals.done());
        if (c.question.isEmpty()) {
            EXPECT_TRUE(modals.messages.empty());
        } else {
            ASSERT_EQ(modals.messages.size(), 1u);
            EXPECT_EQ(modals.messages[0].caption, QStringLiteral(" Atención"));
            EXPECT_EQ(modals.messages[0].text, c.question);
            // No writes nothing.
            EXPECT_TRUE(QDir(p.respaldo())
                            .entryList({maintenance::backupArchiveName(today)}, QDir::Files)
                            .isEmpty());
        }
    }
}

// Yes backs up to the default folder and to each place in order; the absent place is named
// unavailable and is not created, and the run is reported as not completed.
TEST(BackupScreens, YesToTheReminderBacksUpToEveryPlaceAndNamesTheMissingOne) {
    Program p;
    const QString stick = p.tmp.filePath("pendrive");
    QDir().mkpath(stick);
    // A place that does not exist, given with native separators.
    const QString away = QDir::toNativeSeparators(p.tmp.filePath("red/copias"));
    p.setPlaces({stick, away});
    // Refreshed so the status line reads the new places; it is red because there is still no copy.
    p.app->principal().refreshBackupStatus();
    EXPECT_TRUE(p.app->principal().backupStatusLabel()->styleSheet().contains("red"));

    const QString name = maintenance::backupArchiveName(QDate::currentDate());
    fixtures::ModalDriver modals;
    // Yes to the reminder, then Ok to the summary.
    modals.thenMessageBox(QMessageBox::Yes);
    modals.thenMessageBox(QMessageBox::Ok);
    p.app->principal().close();
    EXPECT_TRUE(modals.done());
    ASSERT_EQ(modals.messages.size(), 2u);
    EXPECT_EQ(modals.messages[1].caption, QStringLiteral(" Atención"));
    // One line per destination in order, a blank line, then the failure line, because one place
    // was missing.
    EXPECT_EQ(
        modals.messages[1].text,
        QStringList(
            {"Copia verificada: " + QDir::toNativeSeparators(QDir(p.respaldo()).filePath(name)),
             "Copia verificada: " + QDir(stick).filePath(name), "Unidad no disponible: " + away, "",
             "Transacción no ha Finalizado Correctamente."})
            .join('\n'));
    for (const QString& folder : {p.respaldo(), stick})
        EXPECT_TRUE(maintenance::isVerifiedArchive(QDir(folder).filePath(name)))
            << folder.toStdString();
    // The absent place's folder is not created.
    EXPECT_FALSE(QFileInfo::exists(p.tmp.filePath("red")));
    p.app->principal().refreshBackupStatus();
    // After the backup the status line is no longer red.
    EXPECT_FALSE(p.app->principal().backupStatusLabel()->styleSheet().contains("red"));
}

// After an export run the same reminder: asked when the newest verified copy is too old, not
// when it is recent.
TEST(BackupScreens, TheExportRunRemindsOnlyWhenTheBackupIsDue) {
    const QDate today(2008, 1, 15); // the declaration module's clock
    // 14 days is past the 7-day limit and asks; 7 days does not.
    for (const int age : {14, 7}) {
        SCOPED_TRACE(age);
        fixtures::DeclarationModule m(fixtures::workedExampleRows(), today);
        // The archive is dated `age` days before the module's clock.
        maintenance::backupDatabase(m.db.dir(), maintenance::defaultBackupDirectory(m.db.dir()),
                                    today.addDays(-age));
        fixtures::FakeDiskettes drive;
        reporttest::RecordingPrinter printer;
        declarations::ui::TFProgresoDisco screen(*m.dm);
        screen.setDriveA(drive);
        screen.setPrinter(printer);
        screen.show();
        QTemporaryDir out;
        // The export writes its file into this temporary folder.
        screen.chooseDirectory(out.path());
        // 15/01/2008 minus 14 days gives 01/01/2008; the reminder is answered No.
        if (age > 7)
            m.dialogs.expect(" Atención",
                             "La última Copia de Respaldo es del 01/01/2008 (hace 14 días). "
                             "¿Desea Generar una Copia de Respaldo Ahora?",
                             Dialogs::Answer::No);
        fixtures::click(screen, "BComenzar");
        // The export writes its one file whether or not the reminder was shown.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 1);
        // One message when the copy is due, none otherwise.
        EXPECT_EQ(m.dialogs.shown.size(), age > 7 ? 1u : 0u);
        screen.hide();
    }
}

} // namespace
