// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/TQRDetSoloOperacionesNULL.h"

#include "reports/OperationListing.h"
#include "store/TDModulo.h"

namespace reports {

// Uses the same shared listing as the declared report, but in its undeclared form, where every
// amount column is summed.
TQRDetSoloOperacionesNULL::TQRDetSoloOperacionesNULL(store::TDModulo& dm)
    : Report(QStringLiteral("QRDetSoloOperacionesNULL")) {
    title = QStringLiteral("Operaciones No Declaradas");
    layOutOperationListing(
        *this, dm, bind(dm.statements.QSoloOperacionesNull, QStringLiteral("QSoloOperacionesNull")),
        ListingKind::Undeclared);
}

// Closes the statement first so the new parameters take effect on open. Parameter 0 is the current
// agent's id; parameter 1 is "S" for annulled operations and "N" for the others.
void openPendingOperations(store::TDModulo& dm, bool annulled) {
    store::Query& q = dm.statements.QSoloOperacionesNull;
    q.close();
    q.setParam(0, dm.TAgentes->field(QStringLiteral("Agente_id")).value());
    q.setParam(1, store::Value(annulled ? QStringLiteral("S") : QStringLiteral("N")));
    q.open();
}

} // namespace reports
