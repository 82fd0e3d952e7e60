// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/Dialogs.h"

namespace ports {

// Returns the enumerator's own spelling, which is the name of its panel on the notice screen. A
// value outside the enumeration yields an empty string.
const char* noticeName(Notice which) {
    switch (which) {
    case Notice::MCuit_Invalido:
        return "MCuit_Invalido";
    case Notice::MContribuyente_Repetido:
        return "MContribuyente_Repetido";
    case Notice::MPadron_NoEliminar:
        return "MPadron_NoEliminar";
    case Notice::MParte_Repetida:
        return "MParte_Repetida";
    case Notice::MDeclaracion_Repetida:
        return "MDeclaracion_Repetida";
    case Notice::MElimDeclaracion:
        return "MElimDeclaracion";
    case Notice::MMontoCuentaSuperior:
        return "MMontoCuentaSuperior";
    case Notice::MDiscoFull:
        return "MDiscoFull";
    }
    return "";
}

// Returns the enumerator's spelling for the confirmation panels in the same way. A value outside
// the enumeration also yields an empty string.
const char* confirmationName(Confirmation which) {
    switch (which) {
    case Confirmation::Panel2:
        return "Panel2";
    case Confirmation::Panel4:
        return "Panel4";
    case Confirmation::Panel5:
        return "Panel5";
    }
    return "";
}

} // namespace ports
