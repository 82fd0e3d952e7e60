// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ports/Dialogs.h"

class QWidget;

namespace common {

// The two shared screens that carry the longer messages, as the dialogs see them.
class NoticeScreen {
public:
    virtual ~NoticeScreen() = default;
    virtual void showNotice(ports::Notice which) = 0;
};

class ConfirmationScreen {
public:
    virtual ~ConfirmationScreen() = default;
    virtual bool askConfirmation(ports::Confirmation which) = 0;
};

// Message boxes with the caption, text and buttons exactly as given, in Spanish, without icon
// (only the error box has one); "\r" in a text is a line break. Notices and confirmations go
// to the two shared screens, which the program sets once they exist.
class QtDialogs : public ports::Dialogs {
public:
    Answer message(const QString& caption, const QString& text, Buttons buttons) override;
    void error(const QString& text) override;
    void beep() override;
    void notice(ports::Notice which) override;
    bool confirm(ports::Confirmation which) override;

    void setScreens(NoticeScreen& notices, ConfirmationScreen& confirmations);

private:
    NoticeScreen* notices_ = nullptr;
    ConfirmationScreen* confirmations_ = nullptr;
};

// The text as a message box shows it: the system's "\r" line breaks become "\n".
QString messageText(const QString& text);

} // namespace common
