// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/engine/Report.h"

namespace store {
class TDModulo;
}

namespace reports {

// The operations of the current row of TDecl_juradas, as QDet_solo_operaciones returns them:
// annulled ones too, marked. The total withheld is the declaration's stored one.
class TQRDetSoloOperaciones : public Report {
public:
    explicit TQRDetSoloOperaciones(store::TDModulo& dm);
};

// Opens QDet_solo_operaciones on the current declaration of TDecl_juradas.
void openDeclaredOperations(store::TDModulo& dm);

} // namespace reports
