#pragma once

#include <QString>

namespace ports {

// What the rules ask of the screen when they must tell the user something. The program
// implements it with message boxes; tests with a scripted fake that checks every text.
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
};

} // namespace ports
