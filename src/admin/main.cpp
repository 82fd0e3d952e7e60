// SPDX-License-Identifier: GPL-3.0-or-later
#include "admin/AdminCommands.h"
#include "shell/LogFile.h"
#include "store/FileSync.h"
#include "store/OwnFiles.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Reports lay out text with fonts, which need a GUI application; it runs on the offscreen
// platform, so no window ever opens and no display is needed.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char* argv[]) {
    if (argc > 1 &&
        (std::strcmp(argv[1], "informe") == 0 || std::strcmp(argv[1], "alta") == 0 ||
         std::strcmp(argv[1], "duplicado") == 0 || std::strcmp(argv[1], "resumen") == 0)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace

int main(int argc, char* argv[]) {
    store::keepNewFilesPrivate();
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    // Standard error carries the Spanish message alone; the engine's words go where the
    // program's go, unless asked for.
    if (!admin::takeDetailOption(args)) shell::installLogFile();
    int status = admin::run(args, out, err);
    out.flush();
    // The output may be the file the user asked for (a table sent to a file): one that could
    // not be written whole is a failed command, not a success.
    if (out.status() != QTextStream::Ok || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        err << "tramvel-admin: no se pudo escribir la salida: " << store::systemErrorText(errno)
            << ".\n";
        status = 1;
    }
    err.flush();
    return status;
}
