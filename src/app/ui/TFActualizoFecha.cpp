// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/TFActualizoFecha.h"

#include "common/ui/EnterAsTab.h"
#include "common/ui/ScreenControls.h"
#include "common/ui/ScreenParts.h"
#include "ports/Clock.h"
#include "ports/Dialogs.h"
#include "shell/DateCheck.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

// A modal dialog with no title bar. The clock and the dialogs are kept by reference, so both must
// outlive this screen.
TFActualizoFecha::TFActualizoFecha(ports::Clock& clock, ports::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), clock_(clock), dialogs_(dialogs) {
    setObjectName(QStringLiteral("TFActualizoFecha"));
    setModal(true);

    auto* group = new QGroupBox(QStringLiteral("  Comprobación de Fecha de la Maquina "), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    QWidget* memo =
        common::messageLines(QStringLiteral("Memo1"),
                             {"A continuación se Muestra la Fecha Actual", "que posee su maquina.",
                              "", "Por favor, verifique que esté correcta, caso",
                              "contrario cámbiela y se actualizará en su", "maquina."},
                             group);
    MonthCalendar1 = new QCalendarWidget(group);
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    MonthCalendar1->setGridVisible(true);
    QPushButton* confirmar = common::makeButton(group, "BitBtn1", QStringLiteral("&Confirmar"),
                                                QStringLiteral("Confirmación de Cambio de fecha"));
    connect(confirmar, &QPushButton::clicked, this, &TFActualizoFecha::BitBtn1Click);
    confirmar_ = confirmar;

    auto* inside = new QVBoxLayout(group);
    inside->addWidget(memo);
    inside->addWidget(MonthCalendar1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirmar);
    buttons->addStretch();
    inside->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    common::EnterAsTab::install(*this);
}

// Every showing clears confirmed_ and reads the clock's date again, so a later showing offers the
// date of that moment. offered_ keeps the date the user was shown, and the request compares it
// with the date chosen in the calendar.
void TFActualizoFecha::showEvent(QShowEvent* event) {
    confirmed_ = false;
    offered_ = clock_.today();
    MonthCalendar1->setSelectedDate(offered_);
    MonthCalendar1->setFocus();
    QDialog::showEvent(event);
    // Without a title bar the window manager does not place it: centred on the main window.
    if (const QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
}

// The machine may ask for an administrator's password before it moves its clock: the screen
// waits for the answer without freezing, and the user can give up waiting.
void TFActualizoFecha::BitBtn1Click() {
    // A second click while a request is pending is ignored.
    if (waiting_) return;
    // A range of 0 to 0 makes the progress dialog show a busy indicator instead of a percentage.
    // With auto reset and auto close off, only the callback below hides it.
    auto* wait = new QProgressDialog(
        QStringLiteral("Esperando que el sistema autorice el cambio de fecha..."),
        QStringLiteral("Cancelar"), 0, 0, this);
    wait->setObjectName(QStringLiteral("EsperaFecha"));
    wait->setWindowTitle(shell::DateCheck::kCaption);
    // Not modal itself: the screen under it already is, and while it waits its controls are
    // off, so the only thing to do is cancel.
    wait->setWindowModality(Qt::NonModal);
    wait->setAutoReset(false);
    wait->setAutoClose(false);
    // Cancel only asks the clock to stop waiting. The wait dialog and this screen are closed by
    // the callback, not here.
    connect(wait, &QProgressDialog::canceled, this, [this] { clock_.cancelRequest(); });
    waiting_ = true;
    MonthCalendar1->setEnabled(false);
    confirmar_->setEnabled(false);
    // The callback may come after this screen or the wait dialog is gone. Each guarded pointer is
    // then null, and that part of the callback is skipped.
    const QPointer<TFActualizoFecha> self(this);
    const QPointer<QProgressDialog> shown(wait);
    // The callback may run before this call returns; in that case changeFinished has already
    // cleared waiting_.
    shell::DateCheck::request(clock_, offered_, MonthCalendar1->selectedDate(),
                              [self, shown](const ports::ClockChange& change) {
                                  if (shown) {
                                      shown->hide();
                                      shown->deleteLater();
                                  }
                                  if (self) self->changeFinished(change);
                              });
    // A machine that answers at once has already closed it.
    if (shown && waiting_) shown->show();
}

// Whatever the outcome, the user sees its text and the dialog is accepted. confirmed_ is set
// first, so a later reject or close is no longer ignored.
void TFActualizoFecha::changeFinished(const ports::ClockChange& change) {
    waiting_ = false;
    dialogs_.message(shell::DateCheck::kCaption, shell::DateCheck::outcomeText(change),
                     ports::Dialogs::Buttons::Ok);
    confirmed_ = true;
    accept();
}

// Escape and other rejects do nothing until a change has been confirmed, so Confirmar is the only
// way out of the date check.
void TFActualizoFecha::reject() {
    if (confirmed_) QDialog::reject();
}

// Closing the window is refused on the same rule as reject().
void TFActualizoFecha::closeEvent(QCloseEvent* event) {
    if (confirmed_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

} // namespace app
