// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace operations {

// The operation entry screen as the operation rules see it: the groups and fields they show,
// hide, enable or focus. The names in comments are the screen's controls.
class EntryView {
public:
    virtual ~EntryView() = default;
    // The entry screen is the active window.
    virtual bool isActive() const = 0;
    virtual void setOperationGroupEnabled(bool on) = 0; // GroupBox1
    virtual bool operationGroupEnabled() const = 0;
    virtual void setUpdateDateEnabled(bool on) = 0;      // DBEdit3
    virtual void setBrandModelGroupVisible(bool on) = 0; // GBMarcaModelo
    virtual bool brandModelGroupVisible() const = 0;
    virtual void setWeightLabelVisible(bool on) = 0; // LPeso
    virtual void setWeightFieldVisible(bool on) = 0; // DBEPeso
    virtual void setPlateGroupVisible(bool on) = 0;  // GBpatente
    virtual void redrawBrandModelSelector() = 0;     // DBLookupComboBox3
    virtual void focusVehicleType() = 0;             // DBLookupComboBox2
    virtual void focusBrandModel() = 0;              // DBLookupComboBox3
    virtual void focusWeight() = 0;                  // DBEPeso
};

// The operations register screen: its two buttons that need a pending operation.
class RegisterView {
public:
    virtual ~RegisterView() = default;
    // "&Anular Operación" and "Partes &Intervinientes".
    virtual void setOperationButtonsEnabled(bool on) = 0;
};

// The entry screen's state without widgets, as a new entry screen starts: used where the
// operation is computed without a screen, so that every rule sees the same controls.
class EntryViewState : public EntryView {
public:
    bool isActive() const override { return true; }
    void setOperationGroupEnabled(bool on) override { operationGroup = on; }
    bool operationGroupEnabled() const override { return operationGroup; }
    void setUpdateDateEnabled(bool on) override { updateDate = on; }
    void setBrandModelGroupVisible(bool on) override { brandModelGroup = on; }
    bool brandModelGroupVisible() const override { return brandModelGroup; }
    void setWeightLabelVisible(bool on) override { weightLabel = on; }
    void setWeightFieldVisible(bool on) override { weightField = on; }
    void setPlateGroupVisible(bool on) override { plateGroup = on; }
    void redrawBrandModelSelector() override {}
    void focusVehicleType() override { focus = "DBLookupComboBox2"; }
    void focusBrandModel() override { focus = "DBLookupComboBox3"; }
    void focusWeight() override { focus = "DBEPeso"; }

    bool operationGroup = false;
    bool updateDate = false;
    bool brandModelGroup = false;
    bool weightLabel = false;
    bool weightField = false;
    bool plateGroup = false;
    const char* focus = "";
};

} // namespace operations
