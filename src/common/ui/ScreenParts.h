// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <initializer_list>
#include <vector>

class QDialog;
class QLabel;
class QLayout;
class QPushButton;
class QWidget;

namespace common {

// Lines of a read-only message, one after the other; an empty string is an empty line.
QWidget* messageLines(const QString& objectName, std::initializer_list<const char*> lines,
                      QWidget* parent);

// Names and captions a dialog with a fixed frame: a title bar with its close button, no
// resizing.
void fixedDialog(QDialog& dialog, const QString& objectName, const QString& caption);

// A button of a screen, with its hint; `result` is what it closes the screen with.
QPushButton* closingButton(QDialog& dialog, const QString& objectName, const QString& caption,
                           const QString& hint, int result);

// The notice and confirmation screens' layout: the warning picture at the left of the
// messages, the buttons centred below, and a size that follows the one panel shown.
void warningLayout(QDialog& dialog, QLayout* messages, std::initializer_list<QPushButton*> buttons);

// Centres a dialog on its owner window (on the screen when it has none), kept inside the
// screen's available area. Call it when the dialog shows, once its layout has set its size:
// before the first showing the window system may place it by a size it no longer has.
void centreOnOwner(QWidget& dialog);

// The width a window needs for its title bar to show `caption` whole beside the window's
// icon and buttons.
int captionWidth(const QString& caption);

// Grows `window` so that each of `dialogs`, at its own size, fits inside it, within the
// available area of the window's screen, and centres it there.
void sizeToHold(QWidget& window, std::initializer_list<QWidget*> dialogs);

// Hides the panels it was given when the screen has closed, however it closed, so the next
// caller finds every panel hidden.
class HideAfter {
public:
    explicit HideAfter(std::vector<QWidget*> widgets) : widgets_(std::move(widgets)) {}
    ~HideAfter();
    HideAfter(const HideAfter&) = delete;
    HideAfter& operator=(const HideAfter&) = delete;

private:
    std::vector<QWidget*> widgets_;
};

} // namespace common
