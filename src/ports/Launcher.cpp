// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/Launcher.h"

#include <QFileInfo>
#include <QProcess>

namespace ports {

bool ProcessLauncher::startDetached(const QString& program) {
    const QFileInfo file(program);
    // The program is started by its absolute path, with no arguments and with its own directory as
    // the working directory.
    return QProcess::startDetached(file.absoluteFilePath(), {}, file.absolutePath());
}

} // namespace ports
