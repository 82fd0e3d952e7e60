// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The keyboard as a clerk uses it, on whatever has the focus, for the keyboard-only runs of the
// screens. With TRAMVEL_SCREENSHOTS set to a folder, `screenshot` saves a screen there.

#include "ui_fixtures/ScreenHarness.h"

#include <QApplication>
#include <QDir>
#include <QTest>

namespace fixtures {

// The control with the focus. A bare X server has no window manager to give the screen back
// its activation when a dialog over it closes, which a desktop does.
inline QWidget* focused() {
    if (!QApplication::focusWidget())
        if (QWidget* modal = QApplication::activeModalWidget()) modal->activateWindow();
    waitUntil([] { return QApplication::focusWidget() != nullptr; });
    return QApplication::focusWidget();
}

// Keys to whatever has the focus, then the events they cause (deferred focus moves included).
inline void keys(const QString& text) {
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        QApplication::processEvents();
    }
}

inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(focused(), key, modifiers);
    QApplication::processEvents();
}

// Tab until `name` has the focus; false when a round of the screen never reached it.
inline bool tabTo(QWidget& w, const char* name) {
    for (int i = 0; i < 30 && focused() != &control<QWidget>(w, QLatin1String(name)); ++i)
        press(Qt::Key_Tab);
    return focused() == &control<QWidget>(w, QLatin1String(name));
}

inline void screenshot(QWidget& w, const char* name) {
    const QString dir = qEnvironmentVariable("TRAMVEL_SCREENSHOTS");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    QApplication::processEvents();
    w.grab().save(QDir(dir).filePath(QLatin1String(name) + QStringLiteral(".png")));
}

} // namespace fixtures
