// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace ports {

// The longer messages of the notice screen; each names the panel that carries it.
enum class Notice {
    MCuit_Invalido,
    MContribuyente_Repetido,
    MPadron_NoEliminar, // shown together with the party group GBPadron
    MParte_Repetida,
    MDeclaracion_Repetida,
    MElimDeclaracion,
    MMontoCuentaSuperior,
    MDiscoFull,
};

// The panels of the confirmation screen; each shows the current row of its table.
enum class Confirmation {
    Panel2, // TRetenidos: deleting a withheld party
    Panel4, // TDecl_juradas: deleting a declaration
    Panel5, // TIntervinientes: removing a party from the operation being entered
};

// What the rules ask of the screen when they must tell the user something. The program
// implements it with message boxes and its two shared screens; tests with a scripted fake
// that checks every text.
class Dialogs {
public:
    enum class Buttons { Ok, YesNo, OkCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~Dialogs() = default;
    // A message box without icon. "\r" in the text is a line break.
    virtual Answer message(const QString& caption, const QString& text, Buttons buttons) = 0;
    // The error dialog (with its icon) and a single OK button.
    virtual void error(const QString& text) = 0;
    virtual void beep() = 0;
    // The notice screen with the one panel; returns when the user has accepted it.
    virtual void notice(Notice which) = 0;
    // The confirmation screen with the one panel; true for "&Aceptar", false for
    // "&Cancelar" or closing the window.
    virtual bool confirm(Confirmation which) = 0;
};

const char* noticeName(Notice which);
const char* confirmationName(Confirmation which);

} // namespace ports
