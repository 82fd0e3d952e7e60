// SPDX-License-Identifier: GPL-3.0-or-later
// The clerk closes the program on a database that was never backed up: the reminder is
// answered "Sí" from the keyboard and the copy is written; the next day's restore picks that
// copy from the list with the mouse; the backup screen shows where the next copy goes.
#include "realinput/ClerkSteps.h"

#include "app/ui/Application.h"
#include "app/ui/Program.h"
#include "app/ui/TFPrincipal.h"
#include "maintenance/Backup.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QThread>
#include <QTreeView>
#include <QTreeWidget>

namespace realinput {

class Backup : public ClerkAtDesk {
protected:
    QString statusLine() const {
        return desk.read<QString>(
            [this] { return program_->application().principal().backupStatusLabel()->text(); });
    }
    // A click on the status line: the window manager does not always give the main window
    // back its activation when the date check's message closes.
    void clickMainWindow() {
        desk.clickAt(desk.read<QPoint>([this] {
            const QLabel& status = *program_->application().principal().backupStatusLabel();
            return status.mapToGlobal(status.rect().center());
        }));
        desk.waitWindow(QStringLiteral("sellos"));
    }
};

TEST_F(Backup, TheReminderOnCloseAnsweredByKeysThenTheCopyPickedFromTheRestoreList) {
    confirmDate();
    EXPECT_EQ(statusLine(), QStringLiteral("No existe ninguna Copia de Respaldo"));

    // Closed as a clerk closes a window: a click on it, then the window manager's alt+F4.
    clickMainWindow();
    desk.keys(QStringLiteral("alt+F4"));
    answer(QStringLiteral(" Atención"),
           QStringLiteral("No existe ninguna Copia de Respaldo. ¿Desea Generar una Copia de "
                          "Respaldo Ahora?"),
           QStringLiteral("alt+s"));
    const QString archive = QDir(maintenance::defaultBackupDirectory(databaseDir()))
                                .filePath(maintenance::backupArchiveName(QDate::currentDate()));
    answer(QStringLiteral(" Atención"),
           QStringLiteral("Transacción Finalizada con Exito.\n\nCopia verificada: ") + archive);
    ASSERT_TRUE(desk.waitUntil([this] { return !program_->application().principal().isVisible(); }))
        << "el programa no se cerró";
    EXPECT_TRUE(QFileInfo::exists(archive));

    // Started again, as the next morning: the status line names today's copy.
    onGui([this] {
        program_.reset();
        program_ = std::make_unique<app::Program>(home_.filePath(QStringLiteral("programa")));
        program_->show();
    });
    confirmDate();
    EXPECT_EQ(statusLine(), QStringLiteral("Última Copia de Respaldo: ") +
                                QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    clickMainWindow();

    desk.menu(
        {QStringLiteral("&Administración"), QStringLiteral("Recuperar &Desde Copia de Respaldo")});
    desk.waitWindow(QStringLiteral("Recuperación de la Copia de Respaldo"));
    Desk::screenshot(QStringLiteral(TRAMVEL_REALINPUT_FAILURES "/../realinput-pantallas"),
                     QStringLiteral("recuperar-lista"));
    const QPoint row = desk.read<QPoint>([] {
        auto* list = qobject_cast<QTreeWidget*>(findVisible(QStringLiteral("ListaCopias")));
        if (!list || list->topLevelItemCount() != 1) return QPoint();
        const QRect r = list->visualItemRect(list->topLevelItem(0));
        return list->viewport()->mapToGlobal(r.center());
    });
    ASSERT_FALSE(row.isNull()) << "la lista no muestra la copia de hoy";
    desk.clickAt(row);
    EXPECT_EQ(desk.textOf(QStringLiteral("Edit1")), archive);
    desk.click(QStringLiteral("BitBtn1")); // "&Recuperar Base de Datos"
    const auto seen = answerAll();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.back().second, QStringLiteral("Transacción Finalizada con Exito."));
    desk.click(QStringLiteral("BitBtn3")); // "&Volver"
    desk.waitWindow(QStringLiteral("sellos"));
    desk.menu({QStringLiteral("&Administración"), QStringLiteral("&Generar Copia de Respaldo")});
    // The backup screen: where the copy goes is in sight, and stays there while the folders
    // around it load and are sorted.
    desk.waitWindow(QStringLiteral("Copia de Respaldo"));
    const auto respaldoInSight = [] {
        auto* tree = qobject_cast<QTreeView*>(findVisible(QStringLiteral("DirectoryListBox1")));
        const QModelIndex current = tree ? tree->currentIndex() : QModelIndex();
        return current.isValid() && current.data().toString() == QStringLiteral("Respaldo") &&
               tree->viewport()->rect().contains(tree->visualRect(current));
    };
    EXPECT_TRUE(desk.waitUntil(respaldoInSight));
    QThread::msleep(1500);
    desk.settle();
    EXPECT_TRUE(desk.read<bool>(respaldoInSight)) << "la carpeta Respaldo no queda a la vista";
    Desk::screenshot(QStringLiteral(TRAMVEL_REALINPUT_FAILURES "/../realinput-pantallas"),
                     QStringLiteral("respaldo"));
    desk.click(QStringLiteral("BitBtn2")); // "&Volver"
    desk.waitWindow(QStringLiteral("sellos"));
}

} // namespace realinput
