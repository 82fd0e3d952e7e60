#include "app/ui/Application.h"
#include "app/ui/TFPrincipal.h"
#include "ports/TimedateClock.h"
#include "shell/LogFile.h"
#include "common/ui/QtSpanish.h"
#include "store/EngineError.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>

namespace {

// The program could not even be put together: say why before ending.
int fatal(const QString& text) {
    QMessageBox::critical(nullptr, QStringLiteral("Tramvel"),
                          QStringLiteral("No se pudo iniciar el programa.\n\n") + text);
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication qapp(argc, argv);
    // The name the desktop shows for the program; window captions stay as each screen sets
    // them.
    QApplication::setApplicationName(QStringLiteral("Tramvel"));
    shell::installLogFile();
    // Everything the user sees is Spanish, Qt's own dialogs and menus included.
    if (!common::installQtSpanish(qapp))
        qWarning("Sin las traducciones de Qt (qt6-translations-l10n): los diálogos estándar "
                 "se muestran en inglés.");

    const ports::BuiltInArchiver archiver;
    ports::TimedateClock clock;
    std::unique_ptr<app::Application> tramvel;
    try {
        tramvel = std::make_unique<app::Application>(QCoreApplication::applicationDirPath(),
                                                     store::EngineConfig(), archiver, &clock);
    } catch (const store::EngineError& e) {
        return fatal(e.message());
    } catch (const std::exception& e) {
        return fatal(QStringLiteral("Error inesperado: ") + QString::fromUtf8(e.what()));
    }
    tramvel->principal().show();
    tramvel->principal().activateWindow();
    // Closing the main window ends the program.
    return qapp.exec();
}
