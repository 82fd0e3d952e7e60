// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace common {
class FieldLinks;
}
namespace store {
class TDModulo;
}

namespace declarations::ui {

// The new-declaration dialog: the year and month of the declaration row being inserted and
// the total withheld of the agent's pending operations.
class TFAlta_Declaraciones_Juradas : public QDialog {
    Q_OBJECT
public:
    explicit TFAlta_Declaraciones_Juradas(store::TDModulo& dm, QWidget* parent = nullptr);

    // Runs each time the dialog is shown: the totals are read again, the controls show the row.
    void FormActivate();
    // "&Aceptar": closes accepted when the period is complete; closes as cancelled when a rule
    // already dropped the row.
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void monthChosen(int index);

    store::TDModulo& dm_;
    common::FieldLinks* links_;
    QComboBox* DBCBAnio;
    QComboBox* DBLookupComboBox1;
    QLineEdit* DBEdit1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

} // namespace declarations::ui
