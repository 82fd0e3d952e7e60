// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/engine/Report.h"

namespace store {
class Table;
}

namespace reports {

// The listing of the taxed acts: one framed line per row of the activities table, in the
// table's current order and filter.
class TQRDetActividades : public Report {
public:
    explicit TQRDetActividades(store::Table& TActividades);
};

} // namespace reports
