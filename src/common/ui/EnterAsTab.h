// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QWidget;

namespace common {

// Enter as Tab for a screen that sees every key first: Enter or Return pressed anywhere on the
// screen moves the focus to the next control in tab order, exactly as Tab would, and the key
// goes no further (no default button fires, no line edit sees it). A drop-down list that is
// open is its own window, so Enter still picks its item.
//
// Use: in the screen's constructor, after its controls exist,
//     common::EnterAsTab::install(*this);
// The filter is a child of the screen and lives as long as it does.
class EnterAsTab : public QObject {
    Q_OBJECT
public:
    static EnterAsTab& install(QWidget& screen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EnterAsTab(QWidget& screen);
    QWidget& screen_;
};

} // namespace common
