// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "declarations/ui/TFDeclaraciones_Mensuales.h"
#include "operation_register/OperationRegister.h"

#include <QDialog>

class QPushButton;

namespace common {
class TableGrid;
}
namespace store {
class TDModulo;
}

namespace operation_register::ui {

class TFCambioDatosOperacion;

// "Actualización de Operaciones": the pending operations lacking their receipt number or a
// plate half; each is completed in the data screen and leaves the list once complete.
class TFActualizarOperaciones : public QDialog, public declarations::ui::PendingOperationsScreen {
public:
    TFActualizarOperaciones(store::TDModulo& dm, TFCambioDatosOperacion& cambio,
                            QWidget* parent = nullptr);

    void FormActivate();
    void FormClose();
    void BitBtn2Click(); // "&Modificar"

    // PendingOperationsScreen
    void showModal(QWidget* parent) override;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    store::TDModulo& dm_;
    TFCambioDatosOperacion& cambio_;
    RememberedFilter remembered_;
    common::TableGrid* DBGrid1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn1;
};

} // namespace operation_register::ui
