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
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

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

void TFActualizoFecha::showEvent(QShowEvent* event) {
    confirmed_ = false;
    MonthCalendar1->setSelectedDate(clock_.today());
    MonthCalendar1->setFocus();
    QDialog::showEvent(event);
    // Without a title bar the window manager does not place it: centred on the main window.
    if (const QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
}

void TFActualizoFecha::BitBtn1Click() {
    const bool accepted = shell::DateCheck::confirm(clock_, MonthCalendar1->selectedDate());
    dialogs_.message(shell::DateCheck::kCaption, shell::DateCheck::outcomeText(accepted),
                     ports::Dialogs::Buttons::Ok);
    confirmed_ = true;
    accept();
}

void TFActualizoFecha::reject() {
    if (confirmed_) QDialog::reject();
}

void TFActualizoFecha::closeEvent(QCloseEvent* event) {
    if (confirmed_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

} // namespace app
