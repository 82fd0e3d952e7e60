// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/ui/TFPartes.h"

#include "common/ui/ReportedAction.h"
#include "common/ui/ScreenControls.h"
#include "operations/ui/PartyGrid.h"
#include "store/TDModulo.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace operations::ui {

// The dialog only displays the rows of dm_.TIntervinientes and changes none of them. "&Volver"
// closes it with accept.
TFPartes::TFPartes(store::TDModulo& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("TFPartes"));
    setWindowTitle(QStringLiteral("Partes Intervinientes"));
    setModal(true);
    DBGrid1 = new PartyGrid(QStringLiteral("Razon Social"), this);
    DBGrid1->setMinimumSize(860, 220);
    BitBtn7 = common::makeButton(this, "BitBtn7", QStringLiteral("&Volver"),
                                 QStringLiteral("Pantalla Anterior"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn7);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);
    // SetFixedSize sizes the dialog to what the layout asks for, which is the grid of at least 860
    // by 220 plus the button row, and stops the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(BitBtn7, &QPushButton::clicked, this, &QDialog::accept);
}

void TFPartes::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows the program asks for reload the grid. Spontaneous show events from the window
    // system leave the rows as they were.
    if (!event->spontaneous()) FormActivate();
}

void TFPartes::FormActivate() {
    // The result of runReported is ignored, so focus moves to the button whether or not the reload
    // succeeded.
    common::runReported(dm_.dialogs(), [this] { DBGrid1->reload(*dm_.TIntervinientes); });
    BitBtn7->setFocus();
}

} // namespace operations::ui
