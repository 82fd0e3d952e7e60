// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "operations/ui/ShownFields.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

namespace operations::ui {
class PartyGrid;
}
namespace store {
class TDModulo;
}

namespace operation_register::ui {

// "Anulación de Comprobantes": the operation the register stands on, read-only, annulled after
// two confirmations.
class TFAnularComprobante : public QDialog {
public:
    explicit TFAnularComprobante(store::TDModulo& dm, QWidget* parent = nullptr);

    void FormActivate();
    void BitBtn7Click(); // "&Anular"

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool ask(const char* question);

    store::TDModulo& dm_;
    operations::ui::ShownFields shown_;
    QGroupBox* GBpatente;
    QLabel* Lcol01;
    QLabel* Lcol02;
    QGroupBox* GBporImpuesto;
    QLabel* LPeso;
    QWidget* DBEPeso;
    QGroupBox* GBMarcaModelo;
    operations::ui::PartyGrid* DBGrid1;
    QPushButton* BitBtn7;
    QPushButton* BitBtn1;
};

} // namespace operation_register::ui
