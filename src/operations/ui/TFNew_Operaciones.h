// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "operations/EntryWorkflow.h"
#include "operations/ui/ShownFields.h"

#include <QDialog>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ports {
class Printer;
}
namespace common {
class FieldLinks;
}
namespace store {
class TDModulo;
}

namespace operations::ui {

class LookupSelector;
class PartyGrid;
class TFPartesOperacion;

// "Alta de Operaciones": the entry of one operation on the scratch tables, its tax computed as
// it is typed, its parties picked through the party dialog; "&Aceptar" prints the receipt and
// commits it. The field rules drive its controls through the EntryView it implements; the
// decisions are the workflow's.
class TFNew_Operaciones : public QDialog, public EntryScreen {
public:
    TFNew_Operaciones(store::TDModulo& dm, TFPartesOperacion& partes, ports::Printer& printer,
                      QWidget* parent = nullptr);
    ~TFNew_Operaciones() override;

    // What the operations register does to enter a new operation: starts it, then shows this
    // screen modally; returns how it closed.
    int nuevaOperacion();
    EntryWorkflow& workflow() { return workflow_; }

    void FormActivate();
    void DBLookupComboBox1Click();
    void DBLookupComboBox2Click();
    void DBLookupComboBox3Click();
    void BBParteClick();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn7Click();
    void BitBtn1Click();

    // EntryView
    bool isActive() const override;
    void setOperationGroupEnabled(bool on) override;
    bool operationGroupEnabled() const override;
    void setUpdateDateEnabled(bool on) override;
    void setBrandModelGroupVisible(bool on) override;
    bool brandModelGroupVisible() const override;
    void setWeightLabelVisible(bool on) override;
    void setWeightFieldVisible(bool on) override;
    void setPlateGroupVisible(bool on) override;
    void redrawBrandModelSelector() override;
    void focusVehicleType() override;
    void focusBrandModel() override;
    void focusWeight() override;
    // EntryScreen
    void focusInput(Input which) override;
    bool weightFieldVisible() const override;
    void setVehicleGroupVisible(bool on) override;
    void setManualMinimumShown(bool on) override;
    void setPartyButtonsEnabled(bool on) override;
    void setInsertPartyEnabled(bool on) override;
    void setTypeLabels(const QString& weight, const QString& col01, const QString& col02) override;
    bool vehicleTypeShown() const override;
    bool operationDateShown() const override;

protected:
    void showEvent(QShowEvent* event) override;
    // Every way of closing, the close box included (FormClose).
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTopLine(QWidget* top);
    QGroupBox* buildAmounts(QWidget* parent);
    QGroupBox* buildVehicle(QWidget* parent);
    QGroupBox* buildPlate(QWidget* parent);
    QGroupBox* buildParties(QWidget* parent);
    // Shows the row, the selectors and the parties as they are now.
    void refreshAll();
    void reloadSelectors();
    void commitDate();
    // Runs an assignment on the scratch row, in edit state, then shows the result.
    void assign(const std::function<void()>& action);
    void focusLater(QWidget* control);
    void focusChanged(QWidget* now);

    store::TDModulo& dm_;
    TFPartesOperacion& partes_;
    ports::Printer& printer_;
    EntryWorkflow workflow_;
    common::FieldLinks* links_;
    ShownFields shown_;
    bool dateEdited_ = false;

    QLineEdit* DBEdit1; // operation date
    QLineEdit* DBEdit3;
    QLineEdit* DBEdit17;
    QLineEdit* DBEdit16;
    QPushButton* BitBtn7;
    QPushButton* BitBtn1;
    QGroupBox* GroupBox1;
    QLineEdit* DBEdit4;
    QLineEdit* DBEdit19;
    QLineEdit* DBEdit10;
    QLineEdit* DBEdit14;
    LookupSelector* DBLookupComboBox1;
    LookupSelector* DBLookupComboBox2;
    QGroupBox* GBporImpuesto;
    QLineEdit* DBEdit2;
    QLabel* LPeso;
    QLineEdit* DBEPeso;
    QGroupBox* GBMarcaModelo;
    LookupSelector* DBLookupComboBox3;
    QGroupBox* GBpatente;
    QLabel* Lcol01;
    QLabel* Lcol02;
    QLineEdit* DBEdit8;
    QLineEdit* DBEdit15;
    QPushButton* BBParte;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    PartyGrid* DBGrid1;
};

} // namespace operations::ui
