// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "declarations/DeclarationRules.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace store {
class TDModulo;
}

namespace declarations::ui {

class TFAlta_Declaraciones_Juradas;

// The screen of the operations register that completes the receipt numbers and plates of
// pending operations. The operations register provides it; until it is set, the declarations
// screen says it is not available.
class PendingOperationsScreen {
public:
    virtual ~PendingOperationsScreen() = default;
    // Shows the screen modally and returns when the user closes it.
    virtual void showModal(QWidget* parent) = 0;
};

// The agent's monthly declarations: the list, a new declaration, deleting one, and the
// declaration form of the selected one.
class TFDeclaraciones_Mensuales : public QDialog, private DeclarationScreens {
    Q_OBJECT
public:
    TFDeclaraciones_Mensuales(store::TDModulo& dm, TFAlta_Declaraciones_Juradas& alta,
                              QWidget* parent = nullptr);

    void setPendingOperationsScreen(PendingOperationsScreen* screen) { pending_ = screen; }
    // The report selection screen that "&Generar Formulario" opens.
    void setReportSelection(QDialog* screen) { reportSelection_ = screen; }
    // The year summary that "&Resumen Anual" opens.
    void setYearSummary(QDialog* screen) { yearSummary_ = screen; }

    // Runs each time the screen is shown: the list is read again and the buttons follow it.
    void FormActivate();
    void BitBtn2Click();      // "&Nueva Declaración"
    void BitBtn3Click();      // "&Eliminar Declaración"
    void BBGenInformeClick(); // "&Generar Formulario"
    void BResumenClick();     // "&Resumen Anual"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void completePendingOperations() override;
    bool acceptNewDeclaration() override;
    void showDeclarations();
    void rowChosen();
    void enableButtons();

    store::TDModulo& dm_;
    TFAlta_Declaraciones_Juradas& alta_;
    PendingOperationsScreen* pending_ = nullptr;
    QDialog* reportSelection_ = nullptr;
    QDialog* yearSummary_ = nullptr;
    QTableWidget* DBGrid1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BBGenInforme;
    QPushButton* BResumen;
};

} // namespace declarations::ui
