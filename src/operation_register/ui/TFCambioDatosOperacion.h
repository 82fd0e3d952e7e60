// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace common {
class FieldLinks;
}
namespace store {
class TDModulo;
}

namespace operation_register::ui {

// "Actualización de Datos": the receipt number and the plate of the pending operation the
// operations table stands on, typed through the table's field rules.
class TFCambioDatosOperacion : public QDialog {
public:
    explicit TFCambioDatosOperacion(store::TDModulo& dm, QWidget* parent = nullptr);

    void FormActivate();
    void BitBtn1Click(); // "&Volver"

protected:
    void showEvent(QShowEvent* event) override;
    // The close box leaves as "&Volver" does.
    void reject() override { BitBtn1Click(); }

private:
    store::TDModulo& dm_;
    common::FieldLinks* links_;
    QLineEdit* DBText1;
    QLineEdit* DBEdit1;
    QLabel* Lcol01;
    QLabel* Lcol02;
    QLineEdit* DBEdit8;
    QLineEdit* DBEdit15;
    QPushButton* BitBtn1;
};

} // namespace operation_register::ui
