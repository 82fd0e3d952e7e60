// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/TQRDetSoloOperaciones.h"

#include "reports/DeclarationParts.h"
#include "reports/OperationListing.h"
#include "store/TDModulo.h"

namespace reports {

// Binds QDet_solo_operaciones under its own name and hands the whole layout to the shared listing
// in its declared form.
TQRDetSoloOperaciones::TQRDetSoloOperaciones(store::TDModulo& dm)
    : Report(QStringLiteral("QRDetSoloOperaciones")) {
    title = QStringLiteral("Operaciones de la Declaración");
    layOutOperationListing(
        *this, dm,
        bind(dm.statements.QDet_solo_operaciones, QStringLiteral("QDet_solo_operaciones")),
        ListingKind::Declared);
}

// Must run before layout, with TDecl_juradas on the declaration wanted; the listing shows whatever
// the statement then holds.
void openDeclaredOperations(store::TDModulo& dm) {
    openForDeclaration(dm.statements.QDet_solo_operaciones, *dm.TDecl_juradas);
}

} // namespace reports
