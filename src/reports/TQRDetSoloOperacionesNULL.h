// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/engine/Report.h"

namespace store {
class TDModulo;
}

namespace reports {

// The agent's operations not yet declared, annulled or not as QSoloOperacionesNull was
// opened, every amount column summed.
class TQRDetSoloOperacionesNULL : public Report {
public:
    explicit TQRDetSoloOperacionesNULL(store::TDModulo& dm);
};

// Opens QSoloOperacionesNull on the current agent of TAgentes, the annulled operations or
// the others.
void openPendingOperations(store::TDModulo& dm, bool annulled);

} // namespace reports
