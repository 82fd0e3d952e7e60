// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/EnterAsTab.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace common {

EnterAsTab& EnterAsTab::install(QWidget& screen) {
    return *new EnterAsTab(screen); // owned by the screen
}

EnterAsTab::EnterAsTab(QWidget& screen) : QObject(&screen), screen_(screen) {
    // Watching the application, not the screen, is what lets the screen see a key before the
    // control that has the focus does.
    qApp->installEventFilter(this);
}

bool EnterAsTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target != &screen_ && !screen_.isAncestorOf(target)) return false;
    // A Tab sent to the window runs Qt's own focus chain logic (tab order, skipping hidden and
    // disabled controls, wrapping around), so Enter and Tab can never disagree.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(target->window(), &tab);
    return true;
}

} // namespace common
