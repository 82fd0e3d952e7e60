// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ports/ArchiveTools.h"
#include "ports/Dialogs.h"
#include "ports/Launcher.h"
#include "shell/MainMenu.h"

#include <QString>

namespace shell {

// "&Software Auxiliar": installs the archive tools from the installers kept in the Util folder
// of the database directory, then makes the backup entries usable.
class SoftwareAuxiliar {
public:
    static const QString kQuestionCaption;
    static const QString kWinZipQuestion;
    static const QString kAddOnQuestion;
    static const QString kInstalledCaption;
    static const QString kInstalledText;
    static const QString kDoneText;
    // Installer names, matched with any extension.
    static const QString kWinZipInstaller;
    static const QString kAddOnInstaller;

    SoftwareAuxiliar(ports::Dialogs& dialogs, const ports::ArchiveTools& tools,
                     ports::Launcher& launcher, MenuView& menu);

    // SoftwareAuxiliar1Click over the database directory `databaseDir`.
    void run(const QString& databaseDir);

    // The file of `folder` named `baseName` with any extension (or none), letter case aside;
    // empty when there is none.
    static QString installer(const QString& folder, const QString& baseName);

private:
    // Asks, and on Yes launches the installer; true when it started.
    bool offer(const QString& question, const QString& folder, const QString& baseName);

    ports::Dialogs& dialogs_;
    const ports::ArchiveTools& tools_;
    ports::Launcher& launcher_;
    MenuView& menu_;
};

} // namespace shell
