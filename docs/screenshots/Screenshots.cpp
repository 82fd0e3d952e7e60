// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the real screens for the user guide: the program over a new database, each screen
// shown without waiting for it and grabbed. Screenshots DIR writes DIR/<name>.png.
#include "app/ui/Application.h"
#include "app/ui/TFActualizoFecha.h"
#include "app/ui/TFPrincipal.h"
#include "common/ui/QtDialogs.h"
#include "common/ui/QtSpanish.h"
#include "maintenance/Backup.h"
#include "maintenance/ui/BackupFileDialogs.h"
#include "maintenance/ui/BackupReminder.h"
#include "maintenance/ui/BackupSettingsDialog.h"
#include "maintenance/ui/TFCopia_Respaldo.h"
#include "store/DatabaseInit.h"
#include "store/TDModulo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include <cstdio>

namespace {

bool save(QWidget& w, const QDir& out, const QString& name) {
    w.show();
    w.raise();
    QTest::qWait(300);
    const bool ok = w.grab().save(out.filePath(name + QStringLiteral(".png")));
    std::printf("%s %s\n", ok ? "ok   " : "error", qPrintable(name));
    return ok;
}

// Grabs the modal window that `open` shows, then closes it with `close`.
bool saveModal(const QDir& out, const QString& name, const std::function<void()>& open,
               const std::function<void(QWidget&)>& close) {
    bool ok = false;
    QTimer::singleShot(500, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            std::printf("error %s: no se abrió\n", qPrintable(name));
            return;
        }
        ok = modal->grab().save(out.filePath(name + QStringLiteral(".png")));
        std::printf("%s %s\n", ok ? "ok   " : "error", qPrintable(name));
        close(*modal);
    });
    open();
    return ok;
}

// The backup places pictured: a stick that is plugged in, a long network folder that is,
// and drive A:, empty. Archives of several days in two of them.
void prepareBackupPlaces(const QString& root, const QString& base, store::TDModulo& dm) {
    const QString stick = QDir(root).filePath(QStringLiteral("media/PENDRIVE"));
    const QString network = QDir(root).filePath(
        QStringLiteral("red/Servidor de la Oficina/Registro Automotor Seccional 2/Copias"));
    QDir().mkpath(stick);
    QDir().mkpath(network);
    store::EngineConfig(dm.config().file())
        .setBackupSettings({stick, network, QStringLiteral("A:\\COPIAS")}, 7);
    const QDate today = QDate::currentDate();
    const QString respaldo = maintenance::defaultBackupDirectory(base);
    for (const int age : {9, 10, 11, 12, 13, 14, 15, 40, 70, 101})
        maintenance::backupDatabase(base, respaldo, today.addDays(-age));
    for (const int age : {9, 16, 23})
        maintenance::backupDatabase(base, network, today.addDays(-age));
    maintenance::backupDatabase(base, stick, today.addDays(-12));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication qapp(argc, argv);
    common::installQtSpanish(qapp);
    if (argc != 2) {
        std::fprintf(stderr, "uso: tramvel_screenshots DIR\n");
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) return 1;

    const QTemporaryDir tmp;
    const QString base = tmp.filePath(QStringLiteral("Base"));
    store::initDatabase(base);
    store::EngineConfig config(tmp.filePath(QStringLiteral("engine.ini")));
    config.addAlias(QStringLiteral("Korvane"), base, QStringLiteral("PARADOX"));
    const ports::BuiltInArchiver tools;
    // Without a machine clock the start shows no date check: it is pictured on its own below.
    app::Application program(tmp.path(), config, tools);
    app::TFPrincipal& principal = program.principal();

    bool ok = save(principal, out, QStringLiteral("principal"));
    QTest::qWait(500); // the start-up sequence of the first activation

    ports::SystemClock clock;
    app::TFActualizoFecha fecha(clock, program.dialogs(), &principal);
    ok = save(fecha, out, QStringLiteral("fecha")) && ok;
    fecha.hide();

    const std::pair<const char*, const char*> screens[] = {
        {"TFAgente", "agente"},
        {"TFPadronRetenidos", "padron"},
        {"TFNew_Operaciones", "operacion"},
        {"TFDeclaraciones_Mensuales", "declaraciones"},
        {"TFCopia_Respaldo", "respaldo"},
        {"TFRecuperar_Backup", "recuperar"},
        {"TFAlta_Oper", "operaciones"},
        {"TFReparacion", "reparacion"},
    };
    for (const auto& [objectName, file] : screens) {
        auto* screen = principal.findChild<QDialog*>(QString::fromLatin1(objectName));
        if (!screen) {
            std::printf("falta %s\n", objectName);
            continue;
        }
        ok = save(*screen, out, QString::fromLatin1(file)) && ok;
        screen->hide();
    }

    // The backup places, the list of archives, the reminder and the status line once due.
    prepareBackupPlaces(tmp.path(), base, program.dataModule());
    principal.refreshBackupStatus();
    principal.statusBar()->setMinimumWidth(principal.width());
    QTest::qWait(100);
    const bool status =
        principal.statusBar()->grab().save(out.filePath(QStringLiteral("respaldo-estado.png")));
    std::printf("%s respaldo-estado\n", status ? "ok   " : "error");
    ok = status && ok;
    if (auto* copia = principal.findChild<maintenance::ui::TFCopia_Respaldo*>()) {
        ok = save(copia->settings(), out, QStringLiteral("respaldo-configuracion")) && ok;
        copia->settings().hide();
    }
    if (auto* recuperar = principal.findChild<QDialog*>(QStringLiteral("TFRecuperar_Backup"))) {
        ok = save(*recuperar, out, QStringLiteral("respaldo-lista")) && ok;
        recuperar->hide();
    }
    ok = saveModal(
             out, QStringLiteral("respaldo-recordatorio"),
             [&] { maintenance::ui::remindBackup(program.dataModule()); },
             [](QWidget& box) {
                 if (auto* b = qobject_cast<QMessageBox*>(&box))
                     b->button(QMessageBox::No)->click();
             }) &&
         ok;
    // Qt's own folder dialog, as "A&gregar..." opens it.
    ok = saveModal(
             out, QStringLiteral("respaldo-carpeta"),
             [&] { maintenance::ui::chooseBackupFolder(&principal, tmp.path()); },
             [](QWidget& dialog) { dialog.close(); }) &&
         ok;
    return ok ? 0 : 1;
}
