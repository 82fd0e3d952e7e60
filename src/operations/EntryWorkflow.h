// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "operations/EntryView.h"
#include "operations/OperationCommit.h"

#include <QString>

#include <functional>

namespace store {
class TDModulo;
class Table;
} // namespace store

namespace operations {

class OperationRules;

// The entry screen as its workflow sees it, beyond what the field rules drive.
class EntryScreen : public EntryView {
public:
    // The inputs the completeness check sends the user back to.
    enum class Input {
        VehicleType,   // DBLookupComboBox2
        Activity,      // DBLookupComboBox1
        Year,          // DBEdit2
        Weight,        // DBEPeso
        BrandModel,    // DBLookupComboBox3
        OperationDate, // DBEdit1
        Amount,        // DBEdit4
        ManualMinimum, // DBEdit14
        Percentage,    // DBEdit19
    };
    virtual void focusInput(Input which) = 0;
    virtual bool weightFieldVisible() const = 0;      // DBEPeso
    virtual void setVehicleGroupVisible(bool on) = 0; // GBporImpuesto
    virtual void setManualMinimumShown(bool on) = 0;  // DBEdit14 shown and DBEdit10 hidden
    virtual void setPartyButtonsEnabled(bool on) = 0; // BitBtn2, BitBtn3
    virtual void setInsertPartyEnabled(bool on) = 0;  // BBParte
    virtual void setTypeLabels(const QString& weight, const QString& col01,
                               const QString& col02) = 0; // LPeso, Lcol01, Lcol02
    virtual bool vehicleTypeShown() const = 0;            // DBLookupComboBox2 shows a type
    virtual bool operationDateShown() const = 0;          // DBEdit1 is not the empty mask
};

// The entry screen without widgets, for entering an operation from the command line: the
// rules' stand-in plus the workflow's controls, which follow the scratch row.
class EntryScreenState : public EntryScreen {
public:
    explicit EntryScreenState(const store::Table& operation) : operation_(operation) {}
    bool isActive() const override { return true; }
    void setOperationGroupEnabled(bool on) override { view.setOperationGroupEnabled(on); }
    bool operationGroupEnabled() const override { return view.operationGroupEnabled(); }
    void setUpdateDateEnabled(bool on) override { view.setUpdateDateEnabled(on); }
    void setBrandModelGroupVisible(bool on) override { view.setBrandModelGroupVisible(on); }
    bool brandModelGroupVisible() const override { return view.brandModelGroupVisible(); }
    void setWeightLabelVisible(bool on) override { view.setWeightLabelVisible(on); }
    void setWeightFieldVisible(bool on) override { view.setWeightFieldVisible(on); }
    void setPlateGroupVisible(bool on) override { view.setPlateGroupVisible(on); }
    void redrawBrandModelSelector() override {}
    void focusVehicleType() override {}
    void focusBrandModel() override {}
    void focusWeight() override {}
    void focusInput(Input) override {}
    bool weightFieldVisible() const override { return view.weightField; }
    void setVehicleGroupVisible(bool) override {}
    void setManualMinimumShown(bool) override {}
    void setPartyButtonsEnabled(bool) override {}
    void setInsertPartyEnabled(bool) override {}
    void setTypeLabels(const QString&, const QString&, const QString&) override {}
    bool vehicleTypeShown() const override;
    bool operationDateShown() const override;

    EntryViewState view;

private:
    const store::Table& operation_;
};

// The entry of one operation on the scratch tables, from its start to its commit or its
// abandonment: the operations behind the entry screen's handlers. The screen shows and
// refreshes; this decides, in the order the screen's handlers have always run.
class EntryWorkflow {
public:
    // Shows the party dialog on the current row of TIntervinientes_temp; true when it closed
    // with OK (the dialog has posted the row).
    using PartyDialog = std::function<bool()>;
    // Prints the receipt of the scratch operation in its two copies; false when a copy did
    // not come out (the user has been told why).
    using ReceiptPrinter = std::function<bool()>;

    enum class Outcome { Committed, Incomplete, Refused };

    EntryWorkflow(store::TDModulo& dm, OperationRules& rules, EntryScreen& screen);

    // What the operations register does to start a new operation, before showing the screen.
    void start();

    void FormActivate();
    // The activity selector's choice, already assigned to the row.
    void activityChosen();
    // A vehicle type chosen in its selector: refused, with the date focused, while the
    // operation date is not shown; otherwise assigned with what follows from it.
    bool vehicleTypeChosen(const QString& code);

    // 0 when the operation may take a party, else the number of the first missing item (the
    // focus has not moved).
    int Control_de_datos() const;
    double Impuesto_por_parte_estimado() const;

    // "&Insertar Parte", "&Modificar Parte", "&Eliminar Parte": true when the parties changed.
    bool insertParty(const PartyDialog& dialog);
    bool changeParty(const PartyDialog& dialog);
    bool removeParty();

    // "&Aceptar": completeness, the receipt, then the commit in one transaction. Incomplete
    // and refused outcomes have told the user; engine errors reach the caller with nothing
    // committed and the entry intact.
    Outcome accept(const ReceiptPrinter& printReceipt);
    // "&Cancelar", before the screen closes.
    void cancel();
    // Every way of closing the screen: the scratch rows go unless they are to be kept.
    void close();

    // Number of party rows of the scratch operation.
    int partyCount() const;
    bool isVehicleAct() const;
    // The key of the last committed operation.
    std::int64_t committedId() const { return committedId_; }

    bool Operacion_sin_grabar = false;
    bool Conservar_temporales = false;
    // Fault injection into the commit's transaction.
    CommitHook afterCommitWrite;

private:
    void setLabelsFor(const QString& tipo);
    void enablePartyButtons();
    void focusMissing(int item);
    void emptyScratchTables();
    bool finishPartyDialog(bool ok);

    store::TDModulo& dm_;
    OperationRules& rules_;
    EntryScreen& screen_;
    std::int64_t committedId_ = 0;
};

// The act of an activity code carries vehicle data: codes sorting before "0000040".
bool isVehicleActivity(const QString& code);

// Messages of the entry.
extern const char* const kDatosIncompletos;
extern const char* const kOperacionIncompleta;
extern const char* const kSinEsteDato;

} // namespace operations
