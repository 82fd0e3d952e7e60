// SPDX-License-Identifier: GPL-3.0-or-later
// The export run's screen: the destination, the diskette questions, the printed copies, and
// what it puts back after every run. Drive A: and the printer are fakes.
#include "declarations/ui/TFProgresoDisco.h"

#include "declarations/ExportWriters.h"
#include "fixtures/DeclarationData.h"
#include "maintenance/Backup.h"
#include "maintenance/BackupHistory.h"
#include "reports/ReportTestSupport.h"
#include "store/TDModulo.h"
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

namespace {

using fixtures::DeclarationModule;
using ports::Dialogs;

const QString kWarning = QString::fromUtf8(
    "Ud. ha seleccionado una Unidad de Disco, donde el Aplicativo Generará más de un "
    "Disco.\r\r¿Está Seguro de Continuar?");
const QString kInsert = QStringLiteral("Por Favor Inserte un Disquete Vacio.");
// After a run that wrote its file, the backup is asked for: the fixtures have none.
const QString kNoBackup = QString::fromUtf8(
    "No existe ninguna Copia de Respaldo. ¿Desea Generar una Copia de Respaldo Ahora?");

QString disk(int n) {
    return QString::fromUtf8("Rótulo - Disco N° ") + QString::number(n);
}

// The screen over a module, with drive A: and the printer faked, shown as the declarations
// screen shows it.
struct ExportScreen {
    explicit ExportScreen(const DeclarationModule::Rows& rows) : m(rows), screen(*m.dm) {
        screen.setDriveA(drive);
        screen.setPrinter(printer);
        screen.show();
    }
    ~ExportScreen() { screen.hide(); }
    void chooseDriveA() {
        fixtures::control<QComboBox>(screen, "DriveComboBox1").setCurrentIndex(1);
    }
    void start() { fixtures::click(screen, "BComenzar"); }
    bool startEnabled() { return fixtures::control<QPushButton>(screen, "BComenzar").isEnabled(); }
    // What must hold after any run, whatever its end.
    void expectPutBack() {
        EXPECT_FALSE(m.dm->TOperaciones->isFiltered());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    DeclarationModule m;
    fixtures::FakeDiskettes drive;
    reporttest::RecordingPrinter printer;
    declarations::ui::TFProgresoDisco screen;
};

TEST(TFProgresoDisco, WritesOneFileIntoADirectoryAndPrintsBothCopiesOnce) {
    ExportScreen s(fixtures::workedExampleRows());
    // The default destination is the database directory's ddjj, made when missing.
    const QString ddjj = QDir(s.m.db.dir()).filePath("ddjj");
    EXPECT_EQ(s.screen.destination(), ddjj);
    EXPECT_TRUE(QDir(ddjj).exists());

    QTemporaryDir out;
    s.screen.chooseDirectory(out.path());
    ASSERT_EQ(s.screen.destination(), out.path());
    // Yes to the backup question: the archive of the day goes into "Respaldo", verified.
    const QString archive =
        QDir(s.m.db.dir())
            .filePath("Respaldo/" + maintenance::backupArchiveName(s.m.dm->clock().today()));
    s.m.dialogs.expect(" Atención", kNoBackup, Dialogs::Answer::Yes);
    s.m.dialogs.expect(" Atención", "Transacción Finalizada con Exito.\r\rCopia verificada: " +
                                        QDir::toNativeSeparators(archive));
    s.start();
    EXPECT_TRUE(maintenance::isVerifiedArchive(archive));
    const QStringList files = QDir(out.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith('1') && files[0].endsWith(".dra")) << files[0].toStdString();
    const QString pass = files[0].mid(1, 10);
    EXPECT_EQ(s.drive.created, 0); // no diskette was asked for or written

    ASSERT_EQ(s.printer.printed.size(), 2u);
    const char* copies[] = {"Para la V.R.E.L.", "Para el Agente de Retención"};
    for (int i = 0; i < 2; ++i) {
        const QStringList texts = reporttest::pageTexts(s.printer.printed[i], 0);
        EXPECT_TRUE(texts.contains(QString::fromUtf8(copies[i]))) << i;
        EXPECT_FALSE(texts.contains(QString::fromUtf8(copies[1 - i]))) << i;
        EXPECT_TRUE(texts.contains(pass)) << i;
        EXPECT_TRUE(texts.contains("$ 123.46")) << i; // the amount on account is empty
        EXPECT_EQ(s.printer.printed[i].orientation, QPageLayout::Portrait);
    }
    auto& memo = fixtures::control<QPlainTextEdit>(s.screen, "Memo1");
    EXPECT_TRUE(memo.isVisible());
    // The completion text says where the file went.
    EXPECT_EQ(fixtures::linesOf(memo),
              QStringList({QString::fromUtf8("La Generación del Disquette se ha Completado "),
                           "con Exito.", "Archivo: " + QDir(out.path()).filePath(files[0])}));
    EXPECT_FALSE(s.startEnabled());
    s.expectPutBack();

    // Leaving and coming back allows one more run.
    fixtures::click(s.screen, "BVolver");
    s.screen.show();
    EXPECT_TRUE(s.startEnabled());
    EXPECT_FALSE(fixtures::control<QPlainTextEdit>(s.screen, "Memo1").isVisible());
    EXPECT_EQ(s.screen.destination(), ddjj);
}

TEST(TFProgresoDisco, ServesTheEventLoopWhileWritingAndStepsTheBar) {
    ExportScreen s(fixtures::largeDeclarationRows());
    QTemporaryDir out;
    s.screen.chooseDirectory(out.path());
    auto& bar = fixtures::control<QProgressBar>(s.screen, "ProgressBar1");
    bool running = false;
    bool servedWhileRunning = false;
    int highest = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        servedWhileRunning = servedWhileRunning || running;
        highest = std::max(highest, bar.value());
    });
    ticker.start(0);
    running = true;
    s.m.dialogs.expect(" Atención", kNoBackup, Dialogs::Answer::No);
    s.start();
    running = false;
    EXPECT_TRUE(servedWhileRunning);
    // 480 operations, 4800 withheld parties and 4: the bar fills before the run ends.
    EXPECT_EQ(bar.maximum(), 480 + 4800 + 4);
    EXPECT_EQ(highest, bar.maximum());
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 1);
    s.expectPutBack();
}

TEST(TFProgresoDisco, DriveAWritesNothingUnlessTheUserGoesOnWithADiskette) {
    ExportScreen s(fixtures::workedExampleRows());
    s.chooseDriveA();
    EXPECT_TRUE(s.screen.destination().startsWith("A:"));

    s.m.dialogs.expect("Advertencia", kWarning, Dialogs::Answer::No);
    s.start();
    // No diskette in the drive: the request comes back until the user cancels.
    s.m.dialogs.expect("Advertencia", kWarning, Dialogs::Answer::Yes);
    s.m.dialogs.expect(disk(1), kInsert, Dialogs::Answer::Ok);
    s.m.dialogs.expect(disk(1), kInsert, Dialogs::Answer::Cancel);
    s.start();
    EXPECT_EQ(s.drive.created, 0);
    EXPECT_TRUE(s.printer.printed.empty());
    EXPECT_TRUE(s.startEnabled());
    s.expectPutBack();

    // A blank diskette: the file goes into its root and the form is printed.
    s.drive.insert(fixtures::kBlankDiskette);
    s.m.dialogs.expect("Advertencia", kWarning, Dialogs::Answer::Yes);
    s.m.dialogs.expect(disk(1), kInsert, Dialogs::Answer::Ok);
    s.m.dialogs.expect(" Atención", kNoBackup, Dialogs::Answer::No);
    s.start();
    ASSERT_EQ(s.drive.disks[0].files.size(), 1u);
    const QString name = s.drive.disks[0].files.begin()->first;
    EXPECT_TRUE(name.startsWith('1'));
    EXPECT_EQ(s.printer.printed.size(), 2u);
    EXPECT_EQ(fixtures::linesOf(fixtures::control<QPlainTextEdit>(s.screen, "Memo1")).last(),
              "Archivo: A:\\" + name);
    s.expectPutBack();
}

TEST(TFProgresoDisco, OpensItsTreeOnTheDefaultFolderSelectedAndInView) {
    ExportScreen s(fixtures::workedExampleRows());
    const QString ddjj = QDir(s.m.db.dir()).filePath("ddjj");
    auto& tree = fixtures::control<QTreeView>(s.screen, "DirectoryListBox1");
    const auto* model = qobject_cast<const QFileSystemModel*>(tree.model());
    ASSERT_TRUE(model);
    const auto shown = [&] {
        const QModelIndex current = tree.currentIndex();
        return current.isValid() && model->filePath(current) == ddjj &&
               tree.selectionModel()->isSelected(current) &&
               tree.viewport()->rect().contains(tree.visualRect(current));
    };
    // The folders load in the background: the tree comes to rest on ddjj, shown.
    EXPECT_TRUE(fixtures::waitUntil(shown));
    fixtures::waitUntil([] { return false; }, 300);
    EXPECT_TRUE(shown());
}

TEST(TFProgresoDisco, CancelAtTheSecondDisketteTellsItIsFullAndPrintsNothing) {
    ExportScreen s(fixtures::largeDeclarationRows());
    s.chooseDriveA();
    s.drive.insert(fixtures::kBlankDiskette);
    s.m.dialogs.expect("Advertencia", kWarning, Dialogs::Answer::Yes);
    s.m.dialogs.expect(disk(1), kInsert, Dialogs::Answer::Ok);
    s.m.dialogs.expect(disk(2), kInsert, Dialogs::Answer::Cancel);
    s.m.dialogs.expectNotice(ports::Notice::MDiscoFull);
    s.start();
    ASSERT_EQ(s.drive.disks.size(), 1u);
    ASSERT_EQ(s.drive.disks[0].files.size(), 1u);
    const QByteArray first = s.drive.disks[0].files.begin()->second;
    const QList<QByteArray> lines = first.split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[lines.size() - 2].startsWith("'D00','2'"))
        << lines[lines.size() - 2].toStdString();
    EXPECT_TRUE(s.printer.printed.empty());
    EXPECT_TRUE(s.startEnabled());
    s.expectPutBack();
}

TEST(TFProgresoDisco, AWriteErrorEndsTheRunWithItsMessageAndPutsEverythingBack) {
    ExportScreen s(fixtures::workedExampleRows());
    s.chooseDriveA();
    s.drive.insert(fixtures::kBlankDiskette);
    s.drive.failAfter = 100;
    s.m.dialogs.expect("Advertencia", kWarning, Dialogs::Answer::Yes);
    s.m.dialogs.expect(disk(1), kInsert, Dialogs::Answer::Ok);
    s.m.dialogs.expectError("Error de escritura en A:");
    s.start();
    EXPECT_TRUE(s.printer.printed.empty());
    EXPECT_TRUE(s.startEnabled());
    s.expectPutBack();
}

} // namespace
