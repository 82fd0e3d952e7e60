// SPDX-License-Identifier: GPL-3.0-or-later
#include "operation_register/ui/TFCambioDatosOperacion.h"

#include "common/ui/EnterAsTab.h"
#include "common/ui/FieldLinks.h"
#include "common/ui/ReportedAction.h"
#include "common/ui/ScreenControls.h"
#include "operation_register/OperationRegister.h"
#include "store/TDModulo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace operation_register::ui {

TFCambioDatosOperacion::TFCambioDatosOperacion(store::TDModulo& dm, QWidget* parent)
    : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("TFCambioDatosOperacion"));
    setWindowTitle(QString::fromUtf8("Actualización de Datos"));
    setModal(true);
    store::Table& ops = *dm_.TOperaciones;
    // links_ binds each edit to a field of TOperaciones. Values reach the row only through
    // links_->commit, with refusals shown through the module's dialogs.
    links_ = new common::FieldLinks(ops, dm_.dialogs(), this);

    // DBText1 only shows the receipt number. With no focus policy, Tab and Enter-as-Tab both pass
    // over it.
    DBText1 = new QLineEdit(this);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->setReadOnly(true);
    DBText1->setFocusPolicy(Qt::NoFocus);
    DBEdit1 = common::makeEdit(this, "DBEdit1", 10);
    // The receipt edit gets the column's edit mask when the column defines one. A field without a
    // column definition, or one with an empty mask, leaves the edit unmasked.
    if (const store::ColumnDef* c = ops.field(QStringLiteral("Numero_recibo")).column();
        c && !c->editMask.isEmpty())
        common::applyMask(*DBEdit1, c->editMask);
    links_->addEdit(*DBEdit1, QStringLiteral("Numero_recibo"));

    auto* plate = new QGroupBox(QStringLiteral(" Patente (Automotor/Motocicleta) "), this);
    plate->setObjectName(QStringLiteral("GBpatente"));
    Lcol01 = new QLabel(plate);
    Lcol01->setObjectName(QStringLiteral("Lcol01"));
    Lcol02 = new QLabel(plate);
    Lcol02->setObjectName(QStringLiteral("Lcol02"));
    DBEdit8 = common::makeUpperCaseEdit(plate, "DBEdit8", 3);
    DBEdit15 = common::makeUpperCaseEdit(plate, "DBEdit15", 3);
    links_->addEdit(*DBEdit8, QStringLiteral("Col01"));
    links_->addEdit(*DBEdit15, QStringLiteral("Col02"));
    Lcol01->setBuddy(DBEdit8);
    Lcol02->setBuddy(DBEdit15);
    auto* plateLayout = new QHBoxLayout(plate);
    plateLayout->addWidget(Lcol01);
    plateLayout->addWidget(DBEdit8);
    plateLayout->addWidget(Lcol02);
    plateLayout->addWidget(DBEdit15);

    BitBtn1 = common::makeButton(this, "BitBtn1", QStringLiteral("&Volver"),
                                 QStringLiteral("Pantalla Anterior"));
    auto* grid = new QGridLayout;
    common::addLabelledRow(*grid, this, "N° Comprobante:", DBText1);
    common::addLabelledRow(*grid, this, "N° Recibo:", DBEdit1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(plate);
    layout->addLayout(buttons);
    // Tab moves from the receipt to the first plate part, then the second, then "&Volver".
    // EnterAsTab makes Enter step the same way.
    setTabOrder(DBEdit1, DBEdit8);
    setTabOrder(DBEdit8, DBEdit15);
    setTabOrder(DBEdit15, BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this, &TFCambioDatosOperacion::BitBtn1Click);
    common::EnterAsTab::install(*this);
}

void TFCambioDatosOperacion::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormActivate();
}

void TFCambioDatosOperacion::FormActivate() {
    const store::Table& ops = *dm_.TOperaciones;
    QString col01, col02;
    // plateLabels sets both captions from the current vehicle type, so the two plate parts are
    // labelled in the order that type uses.
    plateLabels(ops.field(QStringLiteral("Tipo_automotor")).asText(), col01, col02);
    Lcol01->setText(col01);
    Lcol02->setText(col02);
    DBText1->setText(ops.field(QStringLiteral("Numero_comprobante")).displayText());
    // The edits reload from the current row only after the captions are set. Focus then goes to
    // the receipt number.
    links_->refresh();
    DBEdit1->setFocus();
}

void TFCambioDatosOperacion::BitBtn1Click() {
    // A value the rules refuse keeps the screen open, the row still in edit state.
    if (!links_->commit()) return;
    // Post and flush run only when the commit left the row in edit state. The refresh rereads the
    // table in either case.
    const bool done = common::runReported(dm_.dialogs(), [this] {
        store::Table& ops = *dm_.TOperaciones;
        if (ops.isEditing()) {
            ops.post();
            ops.flush();
        }
        ops.refresh();
    });
    // A failure inside runReported keeps the dialog open. Because reject calls this method too,
    // the close box cannot get past such a failure either.
    if (done) QDialog::accept();
}

} // namespace operation_register::ui
