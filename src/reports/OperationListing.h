// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/engine/Report.h"

namespace store {
class TDModulo;
}

namespace reports {

// What tells the listing of a declaration's operations from that of the pending ones.
enum class ListingKind {
    Declared,   // one declaration: its period line, the "Anul." column, its stored total
    Undeclared, // the pending operations: every amount column summed
};

// Lays the landscape listing of operations out on `report`, one line per row of `rows`.
void layOutOperationListing(Report& report, store::TDModulo& dm, DataSet& rows, ListingKind kind);

} // namespace reports
