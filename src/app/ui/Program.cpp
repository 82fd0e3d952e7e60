// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/Program.h"

#include "app/ui/TFPrincipal.h"
#include "app/ui/UpgradeNotice.h"
#include "common/ui/QtSpanish.h"
#include "shell/LogFile.h"

#include <QApplication>
#include <QMessageBox>

namespace app {

namespace {

// Set when Qt's Spanish catalogue could not be loaded; told to the user once, with the window.
bool qtSpanishMissing = false;

} // namespace

void prepareProcess(QApplication& qapp) {
    // The name the desktop shows for the program; window captions stay as each screen sets
    // them.
    QApplication::setApplicationName(QStringLiteral("Tramvel"));
    shell::installLogFile();
    installUpgradeNotice();
    // Everything the user sees is Spanish, Qt's own dialogs and menus included.
    if (!common::installQtSpanish(qapp)) {
        qWarning("Sin las traducciones de Qt (qt6-translations-l10n): los diálogos estándar "
                 "se muestran en inglés.");
        qtSpanishMissing = true;
    }
}

Program::Program(const QString& programDir)
    : application_(
          std::make_unique<Application>(programDir, store::EngineConfig(), archiver_, &clock_)) {}

void Program::show() {
    application_->principal().show();
    application_->principal().activateWindow();
    if (qtSpanishMissing) {
        qtSpanishMissing = false;
        // Beside the window, not in the way of the start-up sequence's own dialogs.
        auto* box = new QMessageBox(
            QMessageBox::Warning, QStringLiteral("Tramvel"),
            QStringLiteral("No se encontraron las traducciones de Qt al castellano (paquete "
                           "qt6-translations-l10n). Algunos diálogos y menús estándar se "
                           "mostrarán en inglés hasta que se instale ese paquete."),
            QMessageBox::Ok, &application_->principal());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
    }
}

} // namespace app
