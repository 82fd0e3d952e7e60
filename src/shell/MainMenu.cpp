// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/MainMenu.h"

namespace shell {

// Returns each entry's own enumerator spelling, which is the component name of its control. The
// switch has no default, so an added entry that is left out can be warned about; a value outside
// the enum gets the empty string.
const char* componentName(MenuEntry entry) {
    switch (entry) {
    case MenuEntry::DatosdelAgente1:
        return "DatosdelAgente1";
    case MenuEntry::DeclaracionesJuradas1:
        return "DeclaracionesJuradas1";
    case MenuEntry::ActualizarTiposdeAgentes1:
        return "ActualizarTiposdeAgentes1";
    case MenuEntry::RepararBasedeDatos1:
        return "RepararBasedeDatos1";
    case MenuEntry::GenerarCopiadeRespaldo1:
        return "GenerarCopiadeRespaldo1";
    case MenuEntry::RecuperarDesdeCopiadeRespaldo1:
        return "RecuperarDesdeCopiadeRespaldo1";
    case MenuEntry::SoftwareAuxiliar1:
        return "SoftwareAuxiliar1";
    }
    return "";
}

} // namespace shell
