// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace shell {

// The main-menu entries whose enabled state changes while the program runs, named after their
// components. The menu window maps each to its control.
enum class MenuEntry {
    DatosdelAgente1,                // "&Datos del Agente"
    DeclaracionesJuradas1,          // "Declaraciones &Juradas"
    ActualizarTiposdeAgentes1,      // "&Actualizaciones e Informes"
    RepararBasedeDatos1,            // "&Reparar Base de Datos"
    GenerarCopiadeRespaldo1,        // "&Generar Copia de Respaldo"
    RecuperarDesdeCopiadeRespaldo1, // "Recuperar &Desde Copia de Respaldo"
    SoftwareAuxiliar1,              // "&Software Auxiliar"
};

const char* componentName(MenuEntry entry);

// What the start-up rules and the maintenance screens ask of the main window.
class MenuView {
public:
    virtual ~MenuView() = default;
    virtual void setEntryEnabled(MenuEntry entry, bool enabled) = 0;
    virtual bool entryEnabled(MenuEntry entry) const = 0;
    // Closes the main window, which ends the program.
    virtual void closeProgram() = 0;
};

} // namespace shell
