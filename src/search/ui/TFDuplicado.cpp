// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/ui/TFDuplicado.h"

#include "common/ui/ScreenControls.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace search::ui {

// Lays out the three copy choices in one group box and closes the dialog through done() with an
// Outcome value from each button. Since all three radio buttons share the box as parent, checking
// one unchecks the others.
TFDuplicado::TFDuplicado(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFDuplicado"));
    setWindowTitle(QStringLiteral("Imprimir Duplicado"));
    setModal(true);
    auto* group = new QGroupBox(QStringLiteral("  Copias a Imprimir  "), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    both_ = new QRadioButton(QStringLiteral("&Ambas copias"), group);
    both_->setObjectName(QStringLiteral("RBAmbas"));
    contributors_ = new QRadioButton(QStringLiteral("Sólo la del/los Con&tribuyente/s"), group);
    contributors_->setObjectName(QStringLiteral("RBContribuyentes"));
    agent_ = new QRadioButton(QStringLiteral("Sólo la del A&gente"), group);
    agent_->setObjectName(QStringLiteral("RBAgente"));
    auto* groupLayout = new QVBoxLayout(group);
    // The buttons are stacked in the order they were created. This order has no effect on what
    // copies() returns, because copies() tests each button by name.
    for (QRadioButton* b : {both_, contributors_, agent_})
        groupLayout->addWidget(b);

    auto* print = common::makeButton(this, "BitBtn1", QStringLiteral("&Imprimir"),
                                     QStringLiteral("Imprime el duplicado"));
    auto* preview = common::makeButton(this, "BitBtn2", QStringLiteral("&Vista Previa"),
                                       QStringLiteral("Muestra el duplicado antes de imprimirlo"));
    auto* cancel = common::makeButton(this, "BitBtn3", QStringLiteral("&Cancelar"),
                                      QStringLiteral("Pantalla Anterior"));
    // Print equals QDialog::Accepted and Cancelled equals QDialog::Rejected. Preview is a third
    // result outside both, so exec() hands it back as a plain int. Closing the window or pressing
    // Esc yields Rejected, which is Cancelled.
    connect(print, &QPushButton::clicked, this, [this] { done(Print); });
    connect(preview, &QPushButton::clicked, this, [this] { done(Preview); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(Cancelled); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print);
    buttons->addWidget(preview);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Resets the choice to both copies on each call, so an answer given for an earlier receipt never
// carries over. Then blocks in exec() and casts its result back to Outcome.
TFDuplicado::Outcome TFDuplicado::ask(const QString& number) {
    setWindowTitle(QStringLiteral("Imprimir Duplicado del Comprobante N° ") + number);
    both_->setChecked(true);
    both_->setFocus();
    return static_cast<Outcome>(exec());
}

// Falls through to Both when neither single-copy button is checked, which is also the state that
// ask() sets.
reports::DuplicateCopies TFDuplicado::copies() const {
    if (contributors_->isChecked()) return reports::DuplicateCopies::Contributors;
    if (agent_->isChecked()) return reports::DuplicateCopies::Agent;
    return reports::DuplicateCopies::Both;
}

} // namespace search::ui
