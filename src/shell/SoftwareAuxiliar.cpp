// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/SoftwareAuxiliar.h"

#include <QDir>
#include <QFileInfo>

namespace shell {

const QString SoftwareAuxiliar::kQuestionCaption = QStringLiteral("  Antención");
const QString SoftwareAuxiliar::kWinZipQuestion = QStringLiteral(
    "Se Procederá a Instalar en su Maquina la Aplicación \"WinZip\"\rNecesaria para la Ejecución "
    "de esta Aplicación.\r\r¿Acepta Instalar dicha Aplicación?");
const QString SoftwareAuxiliar::kAddOnQuestion = QStringLiteral(
    "Se Procederá a Instalar en su Maquina la Aplicación \"WzZip\" y \"WzUnzip\"\rNecesaria para "
    "la Ejecución de esta Aplicación.\r\r¿Acepta Instalar dicha Aplicación?");
const QString SoftwareAuxiliar::kInstalledCaption = QStringLiteral("Atención");
const QString SoftwareAuxiliar::kInstalledText = QStringLiteral("Instalación Realizada con Exito.");
const QString SoftwareAuxiliar::kDoneText =
    QStringLiteral("La Transacción ha Finalizada con Exito.");
const QString SoftwareAuxiliar::kWinZipInstaller = QStringLiteral("WinZip81");
const QString SoftwareAuxiliar::kAddOnInstaller = QStringLiteral("wzbetacl");

SoftwareAuxiliar::SoftwareAuxiliar(ports::Dialogs& dialogs, const ports::ArchiveTools& tools,
                                   ports::Launcher& launcher, MenuView& menu)
    : dialogs_(dialogs), tools_(tools), launcher_(launcher), menu_(menu) {}

// Lists the folder's files, hidden ones included, sorted by name regardless of case. It returns
// the first file whose complete base name (everything before the last dot) equals baseName
// regardless of case. For example, "WINZIP81.EXE" and "winzip81" match "WinZip81", but
// "WinZip81.tar.gz" has the base "WinZip81.tar" and does not. A missing folder gives an empty list
// and so an empty result.
QString SoftwareAuxiliar::installer(const QString& folder, const QString& baseName) {
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : files)
        if (f.completeBaseName().compare(baseName, Qt::CaseInsensitive) == 0)
            return f.absoluteFilePath();
    return {};
}

// A No answer, a missing installer and a launch that does not start all return false without a
// message of their own. Only a started launch shows kInstalledText.
bool SoftwareAuxiliar::offer(const QString& question, const QString& folder,
                             const QString& baseName) {
    if (dialogs_.message(kQuestionCaption, question, ports::Dialogs::Buttons::YesNo) !=
        ports::Dialogs::Answer::Yes)
        return false;
    // A missing installer is a launch that failed: nothing to say of its own.
    const QString program = installer(folder, baseName);
    if (program.isEmpty() || !launcher_.startDetached(program)) return false;
    dialogs_.message(kInstalledCaption, kInstalledText, ports::Dialogs::Buttons::Ok);
    return true;
}

// The installers are looked for in databaseDir/Util.
void SoftwareAuxiliar::run(const QString& databaseDir) {
    const QString util = QDir(databaseDir).filePath(QStringLiteral("Util"));
    bool ready = true;
    // WinZip is offered only when the program is not already installed. A refusal or failure there
    // stops the sequence before the add-on is asked about.
    if (!tools_.programInstalled()) ready = offer(kWinZipQuestion, util, kWinZipInstaller);
    // The add-on is always offered once the first step is ready, even when WinZip was already
    // installed.
    if (ready) ready = offer(kAddOnQuestion, util, kAddOnInstaller);
    // Any No or failed launch leaves every menu entry as it was.
    if (!ready) return;
    menu_.setEntryEnabled(MenuEntry::GenerarCopiadeRespaldo1, true);
    menu_.setEntryEnabled(MenuEntry::RecuperarDesdeCopiadeRespaldo1, true);
    // After success this entry is disabled and backup and restore are enabled, matching what
    // StartupSequence does when the tools are found.
    menu_.setEntryEnabled(MenuEntry::SoftwareAuxiliar1, false);
    dialogs_.message(kInstalledCaption, kDoneText, ports::Dialogs::Buttons::Ok);
}

} // namespace shell
