#include "app/ui/Application.h"
#include "app/ui/TFPrincipal.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication qapp(argc, argv);
    // The name the desktop shows for the program; window captions stay as each screen sets
    // them.
    QApplication::setApplicationName(QStringLiteral("Tramvel"));

    const ports::BuiltInArchiver archiver;
    app::Application tramvel(QCoreApplication::applicationDirPath(), store::EngineConfig(),
                             archiver);
    tramvel.principal().show();
    tramvel.principal().activateWindow();
    // Closing the main window ends the program.
    return qapp.exec();
}
