// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QAbstractButton;
class QButtonGroup;

namespace common {

// Makes an exclusive group of radio buttons one stop of the keyboard order, as a radio group
// control is: Tab or Enter reaches the checked button (the first when none is checked) and
// leaves the group for the control after it; the arrow keys choose the previous or next item,
// in the order of the group's ids, wrapping around. The buttons take their place in the tab
// order together; the caller puts the first of them after the control that precedes the group.
//
// Use: common::RadioGroupStop::install(*types_, previousControl, nextControl);
class RadioGroupStop : public QObject {
public:
    static RadioGroupStop& install(QButtonGroup& group, QWidget* before, QWidget* after);
    // The button Tab stops at.
    QAbstractButton* stop() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit RadioGroupStop(QButtonGroup& group);
    void updateStop();

    QButtonGroup& group_;
};

} // namespace common
