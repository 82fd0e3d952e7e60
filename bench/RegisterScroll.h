// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the operations register does when it opens on its first tab and the user scrolls to
// the end: the pending operations in force, their count and total, and the grid's last page
// read field by field.
#include "operation_register/OperationRegister.h"
#include "store/Field.h"
#include "store/TDModulo.h"
#include "store/Table.h"

namespace bench {

inline constexpr int kGridRows = 30;

// The number of pending operations in force the register shows.
inline int openRegisterAndScrollToEnd(store::TDModulo& dm) {
    operation_register::showOperations(dm, false);
    operation_register::pendingCount(dm);
    operation_register::totalWithheld(dm);
    store::Table& ops = *dm.TOperaciones;
    ops.last();
    for (int row = 0; row < kGridRows && !ops.bof(); ++row) {
        for (const store::Field* f : ops.fields())
            f->value();
        ops.prior();
    }
    return ops.recordCount();
}

} // namespace bench
