// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "registers/RegisterRules.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace store {
class TDModulo;
}

namespace common {
class FieldLinks;
}

namespace registers::ui {

// The party screen: one withheld party of the register, new or current, with its document
// type and number and its address.
class TFContribuyentes : public QDialog, public registers::PartyScreen {
    Q_OBJECT
public:
    explicit TFContribuyentes(store::TDModulo& dm, QWidget* parent = nullptr);
    ~TFContribuyentes() override;

    bool isActiveScreen() const override;
    QString documentTypeShown() const override;

    // Runs each time the screen is shown.
    void FormActivate();
    // "&Aceptar": completeness check, then post and close with OK.
    void BitBtn2Click();
    // "&Cancelar": drop the changes and close with Cancel.
    void BitBtn1Click();
    // A document type was chosen in the radio group.
    void DBRadioGroup1Click(int index);

    // Closing the window or Escape is "&Cancelar": a row left in insert state would be posted
    // by the register's next change.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showDocumentType();
    void applyRowMask();
    void focusItem(int item);

    store::TDModulo& dm_;
    RegisterRules& rules_;
    common::FieldLinks* links_;
    QLineEdit* DBEdit1;
    QLineEdit* DBEdit2;
    QLineEdit* DBEdit3;
    QLineEdit* DBEdit4;
    QComboBox* DBComboBox1;
    QComboBox* DBComboBox2;
    QButtonGroup* types_;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

} // namespace registers::ui
