// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "operations/EntryView.h"
#include "store/RuleSet.h"
#include "store/Value.h"

#include <QString>

namespace store {
class EngineError;
class Field;
class TDModulo;
class Table;
} // namespace store

namespace operations {

// The rules of the two operation tables: the stamp-tax computation of the operation being
// entered (TOperaciones_temp) with the copy of its results, and the field rules of that
// table and of the committed operations (TOperaciones). Installed on the data module with
// `dm.install<OperationRules>()`.
class OperationRules : public store::RuleSet {
public:
    explicit OperationRules(store::TDModulo& dm);

    // The screens the rules drive; null while the screen does not exist.
    void setEntryView(EntryView* view) { entry_ = view; }
    void setRegisterView(RegisterView* view) { register_ = view; }
    // A screen going away hands the rules back to the stand-in; null is never installed.
    void detachEntryView(const EntryView* view);

    // Starts the entry of a new operation: validation on, the valuation notice allowed once,
    // and a new scratch row with its defaults.
    void startNewOperation();
    // The computation run on purpose (after the parties changed): puts the row in edit when
    // the entry screen is active and the row is in browse, then recalculates it.
    void recalculate();
    // The text of the update error met by the last computation (empty when none). While it
    // stands the operation's amounts are incomplete and it must not be committed.
    const QString& computationError() const { return computationError_; }

    // The computation and the copy of its results.
    void TOperaciones_tempCalcFields(store::Table& t);
    void TOperaciones_tempBeforePost(store::Table& t);

    // Field rules; each shows its message and throws store::Abort to refuse the value.
    void TOperaciones_tempFecha_operacionValidate(store::Field& f, const store::Value& v);
    void TOperaciones_tempNumero_reciboValidate(store::Field& f, const store::Value& v);
    void TOperacionesNumero_reciboValidate(store::Field& f, const store::Value& v);
    void TOperaciones_tempCol01Validate(store::Field& f, const store::Value& v);
    void TOperaciones_tempCol02Validate(store::Field& f, const store::Value& v);
    void TOperacionesCol01Validate(store::Field& f, const store::Value& v);
    void TOperacionesCol02Validate(store::Field& f, const store::Value& v);
    void TOperaciones_tempAnio_fabricacionValidate(store::Field& f, const store::Value& v);
    void TOperaciones_tempPorcentaje_transferenciaValidate(store::Field& f, const store::Value& v);
    void TOperaciones_tempNewRecord(store::Table& t);
    void TOperaciones_tempAfterPost(store::Table& t);
    void TOperaciones_tempAfterDelete(store::Table& t);
    void TOperaciones_tempAfterScroll(store::Table& t);
    void TOperaciones_tempPostError(store::Table& t, const store::EngineError& e);
    void TOperaciones_tempEditError(store::Table& t, const store::EngineError& e);

private:
    void attach();
    // Shows a message with the caption "Atención" and refuses the value.
    [[noreturn]] void refuse(const QString& text) const;
    void checkReceiptNumber(const store::Value& v) const;
    void checkPlateHalf(const store::Field& f, const store::Value& v, bool firstHalf) const;
    void refreshTotals();

    // Steps of the computation.
    double firstMinimum(const store::Table& t) const;
    double tablePathMinimum(store::Table& t);
    double valuationPathMinimum(store::Table& t, double minimum);
    void distributeShares(store::Table& t, double tax);
    void lateAmounts(store::Table& t, double tax);

    store::TDModulo& dm_;
    EntryView* entry_ = nullptr;
    RegisterView* register_ = nullptr;
    QString computationError_;
};

// The message refusing a key violation on the operation being entered.
extern const char* const kOperacionRepetida;

// An entry view bound to the rules for as long as it lives: made after the view, it is gone
// before it, so the rules never call a view that no longer exists (the data module, which
// owns the rules, may still run them while it closes).
class EntryViewBinding {
public:
    EntryViewBinding(OperationRules& rules, EntryView& view) : rules_(rules), view_(view) {
        rules.setEntryView(&view);
    }
    ~EntryViewBinding() { rules_.detachEntryView(&view_); }
    EntryViewBinding(const EntryViewBinding&) = delete;
    EntryViewBinding& operator=(const EntryViewBinding&) = delete;

private:
    OperationRules& rules_;
    const EntryView& view_;
};

} // namespace operations
