// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "registers/RegisterRules.h"

#include <QDialog>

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

// The agent screen: the one agent row, which the caller has put into edit or insert state
// and posts or cancels after the screen closes.
class TFAgente : public QDialog, public registers::AgentScreen {
    Q_OBJECT
public:
    explicit TFAgente(store::TDModulo& dm, QWidget* parent = nullptr);
    ~TFAgente() override;

    bool isActiveScreen() const override;

    // Runs each time the screen is shown.
    void FormActivate();
    // "&Guardar": close with OK when the row is complete.
    void BitBtn1Click();
    // "&Cancelar": an incomplete agent without operations is deleted; close with Cancel.
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadActivities();
    void showActivity();
    void activityChosen(int index);
    void focusItem(int item);

    store::TDModulo& dm_;
    RegisterRules& rules_;
    common::FieldLinks* links_;
    QLineEdit* DBERazonAgente;
    QLineEdit* DBECuitAgente;
    QComboBox* DBLookupComboBox1;
    QLineEdit* DBEdit5;
    QComboBox* DBComboBox2;
    QComboBox* DBComboBox3;
    QLineEdit* DBEdit6;
    QLineEdit* DBEdit7;
    QComboBox* DBComboBox4;
    QComboBox* DBComboBox5;
    QLineEdit* DBEdit8;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

} // namespace registers::ui
