#include "app/ui/Program.h"

#include "app/ui/TFPrincipal.h"
#include "common/ui/QtSpanish.h"
#include "shell/LogFile.h"

#include <QApplication>

namespace app {

void prepareProcess(QApplication& qapp) {
    // The name the desktop shows for the program; window captions stay as each screen sets
    // them.
    QApplication::setApplicationName(QStringLiteral("Tramvel"));
    shell::installLogFile();
    // Everything the user sees is Spanish, Qt's own dialogs and menus included.
    if (!common::installQtSpanish(qapp))
        qWarning("Sin las traducciones de Qt (qt6-translations-l10n): los diálogos estándar "
                 "se muestran en inglés.");
}

Program::Program(const QString& programDir)
    : application_(
          std::make_unique<Application>(programDir, store::EngineConfig(), archiver_, &clock_)) {}

void Program::show() {
    application_->principal().show();
    application_->principal().activateWindow();
}

} // namespace app
