// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "operations/ui/ShownFields.h"

#include <QDialog>

class QPushButton;

namespace store {
class TDModulo;
}

namespace operations::ui {

class LookupSelector;

// The party dialog: picks the withheld party of the scratch party row the entry screen stands
// on (the one being inserted or the one selected). "&Aceptar" posts the row and closes with
// OK; a party already on the operation is refused by the party rules and the dialog stays.
class TFPartesOperacion : public QDialog {
public:
    // `padron` is the register screen opened by "&Padrón Retenidos".
    TFPartesOperacion(store::TDModulo& dm, QDialog& padron, QWidget* parent = nullptr);

    void FormActivate();
    void DBLookupComboBox1Click();
    void BBPadronClick();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showParty();

    store::TDModulo& dm_;
    QDialog& padron_;
    LookupSelector* DBLookupComboBox1;
    ShownFields fields_;
    QPushButton* BBPadron;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

} // namespace operations::ui
