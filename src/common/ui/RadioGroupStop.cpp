// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/RadioGroupStop.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QWidget>

namespace common {

// Chains before, the group's buttons in group order, then after, so Tab reaches the group at one
// place.
RadioGroupStop& RadioGroupStop::install(QButtonGroup& group, QWidget* before, QWidget* after) {
    auto* stop = new RadioGroupStop(group); // owned by the group
    QWidget* previous = before;
    for (QAbstractButton* button : group.buttons()) {
        // A null before just starts the chain at the first button.
        if (previous) QWidget::setTabOrder(previous, button);
        previous = button;
    }
    if (previous && after) QWidget::setTabOrder(previous, after);
    return *stop;
}

RadioGroupStop::RadioGroupStop(QButtonGroup& group) : QObject(&group), group_(group) {
    for (QAbstractButton* button : group.buttons())
        button->installEventFilter(this);
    // Checking by code (a row shown) moves the stop as well as choosing does.
    connect(&group, &QButtonGroup::buttonToggled, this, [this] { updateStop(); });
    // Once here so the focus policies are right before any button toggles.
    updateStop();
}

QAbstractButton* RadioGroupStop::stop() const {
    // The checked button is the stop; with none checked, the first button; an empty group has
    // none.
    if (QAbstractButton* checked = group_.checkedButton()) return checked;
    const QList<QAbstractButton*> buttons = group_.buttons();
    return buttons.isEmpty() ? nullptr : buttons.first();
}

void RadioGroupStop::updateStop() {
    const QAbstractButton* current = stop();
    // Only the stop is in the Tab chain; a click still gives any button the focus.
    for (QAbstractButton* button : group_.buttons())
        button->setFocusPolicy(button == current ? Qt::StrongFocus : Qt::ClickFocus);
}

bool RadioGroupStop::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        step = -1;
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        step = 1;
        break;
    default:
        return false;
    }
    const QList<QAbstractButton*> buttons = group_.buttons();
    const qsizetype at = buttons.indexOf(static_cast<QAbstractButton*>(watched));
    // A watched object that is not one of the group's buttons passes the key on.
    if (at < 0) return false;
    const qsizetype n = buttons.size();
    for (qsizetype k = 1; k < n; ++k) {
        // Adding n*k keeps the index from going negative going backwards: n=3, at=0, step=-1, k=1
        // gives (0-1+3)%3 = 2, the last button.
        QAbstractButton* next = buttons[(at + step * k + n * k) % n];
        // Disabled or hidden buttons are skipped; when every other one is, the focus stays but the
        // arrow is still consumed.
        if (!next->isEnabled() || next->isHidden()) continue;
        next->setFocus(Qt::TabFocusReason);
        // The click checks the button, and its toggle moves the stop there.
        next->click();
        break;
    }
    return true;
}

} // namespace common
