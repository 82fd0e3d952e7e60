// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QPushButton;

namespace ports {
class Clock;
class Dialogs;
struct ClockChange;
} // namespace ports

namespace app {

// The date check of every start: a borderless screen that shows the machine's date on a
// calendar and sets the day the user confirms. "&Confirmar" is the only way out.
class TFActualizoFecha : public QDialog {
    Q_OBJECT
public:
    TFActualizoFecha(ports::Clock& clock, ports::Dialogs& dialogs, QWidget* parent = nullptr);

    // Escape and the window manager's close do not leave the screen.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BitBtn1Click();
    void changeFinished(const ports::ClockChange& change);

    ports::Clock& clock_;
    ports::Dialogs& dialogs_;
    QCalendarWidget* MonthCalendar1 = nullptr;
    QPushButton* confirmar_ = nullptr;
    bool confirmed_ = false;
    bool waiting_ = false; // for the machine's answer to a change of date
    QDate offered_;        // the day the calendar showed when the screen opened
};

} // namespace app
