// SPDX-License-Identifier: GPL-3.0-or-later
#include "operation_register/ui/TFActualizarOperaciones.h"

#include "common/ui/ReportedAction.h"
#include "common/ui/ScreenControls.h"
#include "common/ui/TableGrid.h"
#include "operation_register/ui/TFCambioDatosOperacion.h"
#include "store/TDModulo.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace operation_register::ui {

// The grid shows only the date and receipt number of the shared operations table. Its filter is
// swapped in FormActivate and put back in FormClose.
TFActualizarOperaciones::TFActualizarOperaciones(store::TDModulo& dm,
                                                 TFCambioDatosOperacion& cambio, QWidget* parent)
    : QDialog(parent), dm_(dm), cambio_(cambio) {
    setObjectName(QStringLiteral("TFActualizarOperaciones"));
    setWindowTitle(QString::fromUtf8("Actualización de Operaciones"));
    setModal(true);
    auto* group =
        new QGroupBox(QString::fromUtf8("  Operaciones sin N° de Recibo y/o Patentes "), this);
    DBGrid1 = new common::TableGrid(
        *dm_.TOperaciones, dm_.dialogs(), "DBGrid1",
        {QStringLiteral("Fecha_operacion"), QStringLiteral("Numero_comprobante")},
        {QString::fromUtf8("Fecha Operación"), QString::fromUtf8("N° Comprobante")}, group);
    DBGrid1->setMinimumSize(280, 220);
    BitBtn2 = common::makeButton(group, "BitBtn2", QStringLiteral("&Modificar"), QString());
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(DBGrid1);
    groupLayout->addWidget(BitBtn2, 0, Qt::AlignRight);
    BitBtn1 = common::makeButton(this, "BitBtn1", QStringLiteral("&Volver"),
                                 QStringLiteral("Pantalla Anterior"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(BitBtn2, &QPushButton::clicked, this, &TFActualizarOperaciones::BitBtn2Click);
    // "&Volver" accepts the dialog. Escape and the window's close button reject it instead; both
    // paths pass through done().
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

// The parent is ignored; exec() runs the dialog modally and returns once it closes.
void TFActualizarOperaciones::showModal(QWidget*) {
    exec();
}

void TFActualizarOperaciones::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormActivate();
}

// Accept, reject and closing the window all end here, so the register's filter is restored
// whichever way the screen closes.
void TFActualizarOperaciones::done(int result) {
    FormClose();
    QDialog::done(result);
}

// The current filter is remembered before it is replaced, so closing returns the register to
// whichever tab filter it had. Validation is turned on for the edits made in the data screen.
void TFActualizarOperaciones::FormActivate() {
    common::runReported(dm_.dialogs(), [this] {
        store::Table& ops = *dm_.TOperaciones;
        remembered_.remember(ops);
        dm_.Validacion_activa = true;
        applyFilter(ops, QLatin1String(kFiltroIncompletas));
        DBGrid1->reload();
    });
    DBGrid1->setFocus();
}

void TFActualizarOperaciones::FormClose() {
    common::runReported(dm_.dialogs(), [this] { remembered_.restore(*dm_.TOperaciones); });
}

// Nothing happens on an empty list. If putting the row into edit fails, runReported returns false
// and the data screen is not opened.
void TFActualizarOperaciones::BitBtn2Click() {
    store::Table& ops = *dm_.TOperaciones;
    if (ops.isEmpty()) return;
    if (!common::runReported(dm_.dialogs(), [&ops] { ops.edit(); })) return;
    cambio_.exec();
    // A completed operation leaves the filtered view.
    common::runReported(dm_.dialogs(), [this] { DBGrid1->reload(); });
}

} // namespace operation_register::ui
