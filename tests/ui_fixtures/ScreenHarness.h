// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers for screen tests, which run offscreen under the QApplication of main.cpp.
//
// Find controls by objectName:
//     auto& name = fixtures::control<QLineEdit>(screen, "DBERazonAgente");
//     fixtures::click(screen, "BitBtn1");              // a button by objectName
//     fixtures::typeInto(screen, "DBEdit5", "CALLE 1");  // focus it and type
//     fixtures::choose(screen, "DBComboBox2", "ROSARIO"); // pick a combo entry by its text
//     fixtures::pressEnter(screen);                    // Enter on the focused control
//     fixtures::visibleOf(screen, {"Panel2", "Panel4"}) // which of them show now
//     fixtures::waitUntil([&] { return done; });       // let the event loop run
//
// Drive modal screens: a ModalDriver answers the modal windows that open while it lives, in the
// order they appear, each with its own handler; the handler must close its window (click a
// button, `modal.close()`, ...). exec() of the screen under test then returns as usual:
//     fixtures::ModalDriver modals;
//     modals.then([](QWidget& w) {                   // the screen itself
//         fixtures::typeInto(w, "DBEdit1", "PEREZ");
//         fixtures::click(w, "BitBtn1");             // may open further modals ...
//     });
//     modals.then([](QWidget& w) { fixtures::click(w, "BitBtn1"); }); // ... handled next
//     EXPECT_EQ(screen.exec(), QDialog::Accepted);
// A modal window that no handler is left for, a handler never used, or a window its handler
// leaves open for 10 s fails the test and is closed, so a test never hangs.
// `fixtures::execScreen(screen, handler)` is the one-window shorthand.
//
// Real message boxes (only the Qt implementation of Dialogs shows them; screens under test
// use a fixtures::ScriptedDialogs, which records every message in `shown`):
//     modals.thenMessageBox(QMessageBox::Yes);  // answers and records caption and text
//     EXPECT_EQ(modals.messages[0].caption, "  Atención");

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <ostream>

class QDialog;

// Failures show texts as text rather than as bytes.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace fixtures {

// A control that is not on the screen: the test stops here.
class MissingControl : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QWidget* findControl(const QObject& root, const QString& name);

// The control named `name` under `root`, of type T; fails the test when there is none.
template <class T = QWidget> T& control(const QObject& root, const QString& name) {
    auto* w = qobject_cast<T*>(findControl(root, name));
    if (!w) {
        ADD_FAILURE() << "no control " << name.toStdString() << " of the expected type";
        throw MissingControl(name.toStdString());
    }
    return *w;
}

// Clicks the named button (QAbstractButton); fails when it is disabled or hidden.
void click(const QObject& root, const QString& name);
// Gives the named control the focus and types `text` into it, key by key.
void typeInto(const QObject& root, const QString& name, const QString& text);
// Types `text` key by key into the control that has the focus, any letter included (Ñ, accents,
// characters outside Latin-1), as a keyboard would.
void typeHere(const QString& text);
// Gives the named combo box the focus and picks the entry shown as `entry`, as the user's
// choice does (activated is emitted); fails when there is no such entry.
void choose(const QObject& root, const QString& comboName, const QString& entry);
// Presses Enter on the control that has the focus in `screen`'s window.
void pressEnter(QWidget& screen);
// The texts shown to the user, line by line, of a read-only message control.
QStringList linesOf(const QWidget& textControl);
// Processes events until `condition` holds; false when `timeoutMs` passed first.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
// The widgets of `names` under `root` that are visible now.
QStringList visibleOf(const QWidget& root, const QStringList& names);

// Another window takes the activation from `screen`'s window while this lives, as when the
// user switches to another program to copy a value: the control with the focus loses it, and
// the screen is no longer the active window. The screen is active again afterwards.
class AnotherWindowActive {
public:
    explicit AnotherWindowActive(QWidget& screen);
    ~AnotherWindowActive();
    AnotherWindowActive(const AnotherWindowActive&) = delete;
    AnotherWindowActive& operator=(const AnotherWindowActive&) = delete;

private:
    QPointer<QWidget> screen_;
    std::unique_ptr<QWidget> other_;
};

class ModalDriver : public QObject {
public:
    using Handler = std::function<void(QWidget& modal)>;
    struct Message {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };

    ModalDriver();
    ~ModalDriver() override;

    // Handles the next modal window to open.
    ModalDriver& then(Handler handler);
    // The next modal window is a QMessageBox: record it in `messages` and press `answer`.
    ModalDriver& thenMessageBox(QMessageBox::StandardButton answer);
    // True when every handler has been used.
    bool done() const { return pending_.empty() && running_ == 0; }

    std::vector<Message> messages;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void poll();

    std::deque<Handler> pending_;
    std::vector<QPointer<QWidget>> handled_;
    QPointer<QWidget> lastHandled_;
    int running_ = 0;
    int stuckPolls_ = 0;
    QTimer timer_;
};

// Shows `screen` modally, runs `handler` on it and returns the exec() result.
int execScreen(QDialog& screen, ModalDriver::Handler handler);

} // namespace fixtures
