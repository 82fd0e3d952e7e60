// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A person at the X display: the program runs on the main thread as the desktop starts it, and
// a test, on its own thread, moves the mouse and presses keys through the X server (xdotool), so
// popups, focus and window activation behave as they do for a clerk. What the test reads of the
// screens it reads on the main thread; it never sets a widget.
//
//     realinput::Desk desk;
//     desk.menu({"Declaraciones &Juradas", "&Operaciones"}); // opens the menu by mouse
//     desk.waitWindow("VREL - Operaciones");
//     desk.click("BitBtn1");                   // the control of that objectName, by mouse
//     desk.keys("alt+Down Down Return");       // key chords, as xdotool names them
//     desk.type("NÚÑEZ");                      // typed as a keyboard would
//     desk.pickByMouse("DBLookupComboBox1", "COMPRAVENTA"); // open the list, click the entry
//     EXPECT_EQ(desk.textOf("DBEdit9"), "3.00");

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>
#include <stdexcept>

// Failures show texts as text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

class QWidget;

namespace realinput {

// Runs `f` on the program's thread and waits for it.
void onGui(const std::function<void()>& f);

// A control or window the scenario needed is not there.
class Missing : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Desk {
public:
    // --- input through the X server
    void keys(const QString& chords);
    void type(const QString& text);
    void clickAt(QPoint global);
    // The middle of a visible control of the active window (or of any window when none of the
    // active one has that name).
    void click(const QString& objectName);
    // Clicks into an input and waits until it has the focus, as a person looks for the cursor
    // before typing.
    void clickInto(const QString& objectName);
    // Opens a drop-down by clicking its arrow, then clicks the entry that reads `text`.
    void pickByMouse(const QString& comboName, const QString& text);
    // Walks the main window's menu bar and its menus by mouse.
    void menu(const QStringList& captions);
    // Gives the activation to another program's window, then back (xdotool).
    void switchAwayAndBack();

    // --- what the screen shows (read on the program's thread)
    QString activeTitle() const;
    QString focusName() const;
    QString textOf(const QString& objectName) const;
    bool isVisible(const QString& objectName) const;
    // Any other read of the screens.
    template <class T> T read(const std::function<T()>& f) const {
        T out{};
        onGui([&] { out = f(); });
        return out;
    }

    // --- waiting: true once `condition` holds, read on the program's thread
    bool waitUntil(const std::function<bool()>& condition, int ms = 15000) const;
    // Waits for the active window to carry `title` (a message box's caption, a screen's title).
    void waitWindow(const QString& title, int ms = 15000) const;
    // Waits for the focus to be on that control (the line edit of a drop-down counts as it).
    void waitForFocus(const QString& objectName) const;
    // Waits until the events sent so far have been handled.
    void settle() const;

    // A picture of the whole display, saved under `dir`.
    static QString screenshot(const QString& dir, const QString& name);
};

// The visible widget of that objectName, searched in the active window first (main thread).
QWidget* findVisible(const QString& objectName);

} // namespace realinput
