// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/Program.h"
#include "store/EngineError.h"
#include "store/OwnFiles.h"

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
    store::keepNewFilesPrivate();
    QApplication qapp(argc, argv);
    app::prepareProcess(qapp);
    std::unique_ptr<app::Program> tramvel;
    try {
        tramvel = std::make_unique<app::Program>(QCoreApplication::applicationDirPath());
    } catch (const store::EngineError& e) {
        return fatal(e.message());
    } catch (const std::exception& e) {
        return fatal(QStringLiteral("Error inesperado: ") + QString::fromUtf8(e.what()));
    }
    tramvel->show();
    // Closing the main window ends the program.
    return qapp.exec();
}
