// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/StartupSequence.h"

#include "store/TDModulo.h"

namespace shell {

const QString StartupSequence::kFilesMissingCaption = QStringLiteral("  Atención");
const QString StartupSequence::kFilesMissingText =
    QStringLiteral("No se ha/n Encontrado el/los Archivo/s de la Base de Datos.\r\rSe habilitará "
                   "solo la opción de Recuperación de Copia de Respaldo.");
const QString StartupSequence::kFatalCaption = QStringLiteral(" Error Grave");
const QString StartupSequence::kFatalText = QStringLiteral(
    "Ud. no posee Instaladas las Aplicaciones Necesarias para poder Efectuar\rla Recuperación de "
    "la Base de Datos de un Archivo de Respaldo.\r\rRemitirse al Instructivo al Punto "
    "\"Reestablecer Base de Datos de la\rCopia efectuada por la Reparación\". (si Ud. ha Reparado "
    "la Base de Datos).\r\rCaso contrario deberá instalar nuevamente la Aplicación.\r\rEstá "
    "Aplicación será cerrada.");

StartupSequence::StartupSequence(store::TDModulo& dm, const ports::ArchiveTools& tools,
                                 MenuView& menu)
    : dm_(dm), tools_(tools), menu_(menu) {}

bool StartupSequence::run() {
    testArchiveTools();
    const bool opened = openDatabase();

    if (!filesPresent()) {
        ports::Dialogs& dialogs = dm_.dialogs();
        dialogs.message(kFilesMissingCaption, kFilesMissingText, ports::Dialogs::Buttons::Ok);
        if (!toolsPresent_) {
            dialogs.beep();
            dialogs.beep();
            dialogs.message(kFatalCaption, kFatalText, ports::Dialogs::Buttons::Ok);
            menu_.closeProgram();
            return false;
        }
        disableDatabaseEntries();
        return true;
    }

    for (MenuEntry e : {MenuEntry::DeclaracionesJuradas1, MenuEntry::RepararBasedeDatos1,
                        MenuEntry::DatosdelAgente1, MenuEntry::ActualizarTiposdeAgentes1})
        menu_.setEntryEnabled(e, true);
    menu_.setEntryEnabled(MenuEntry::RecuperarDesdeCopiadeRespaldo1, toolsPresent_);
    menu_.setEntryEnabled(MenuEntry::GenerarCopiadeRespaldo1, toolsPresent_);

    if (!opened) {
        // The files are there but the engine refused them (already told): nothing that reads
        // the tables can work. Repair, backup and restore work on the files themselves and are
        // the ways out, so they stay as decided above.
        for (MenuEntry e : {MenuEntry::DeclaracionesJuradas1, MenuEntry::DatosdelAgente1,
                            MenuEntry::ActualizarTiposdeAgentes1})
            menu_.setEntryEnabled(e, false);
        return true;
    }

    if (dm_.TAgentes->isEmpty()) {
        // The agent must first be entered through "&Datos del Agente".
        menu_.setEntryEnabled(MenuEntry::DeclaracionesJuradas1, false);
        return true;
    }
    menu_.setEntryEnabled(MenuEntry::DeclaracionesJuradas1, true);
    discardUnaccepted();
    return true;
}

void StartupSequence::testArchiveTools() {
    toolsPresent_ = tools_.available();
    if (toolsPresent_) {
        menu_.setEntryEnabled(MenuEntry::SoftwareAuxiliar1, false);
        menu_.setEntryEnabled(MenuEntry::GenerarCopiadeRespaldo1, true);
        menu_.setEntryEnabled(MenuEntry::RecuperarDesdeCopiadeRespaldo1, true);
    } else {
        // "&Software Auxiliar" keeps whatever state it had.
        menu_.setEntryEnabled(MenuEntry::GenerarCopiadeRespaldo1, false);
        menu_.setEntryEnabled(MenuEntry::RecuperarDesdeCopiadeRespaldo1, false);
    }
}

bool StartupSequence::openDatabase() {
    // Without an alias there is no database to open; its creation has already said why.
    if (!dm_.aliasRegistered()) return false;
    try {
        dm_.openAll();
    } catch (const store::EngineError& e) {
        dm_.dialogs().error(e.message());
    }
    // Parameters that do not load leave the tables open: the program still runs, and the
    // parameters can be replaced through the update screen.
    return dm_.tablesOpen();
}

bool StartupSequence::filesPresent() const {
    try {
        return dm_.presenceCheck();
    } catch (const store::EngineError&) {
        // No alias (its creation failed and was reported): there are no files to find.
        return false;
    }
}

void StartupSequence::disableDatabaseEntries() {
    for (MenuEntry e : {MenuEntry::DeclaracionesJuradas1, MenuEntry::RepararBasedeDatos1,
                        MenuEntry::GenerarCopiadeRespaldo1, MenuEntry::DatosdelAgente1,
                        MenuEntry::ActualizarTiposdeAgentes1})
        menu_.setEntryEnabled(e, false);
}

void StartupSequence::discardUnaccepted() {
    try {
        dm_.discardUnaccepted();
    } catch (const store::EngineError& e) {
        dm_.dialogs().error(e.message());
    }
}

} // namespace shell
