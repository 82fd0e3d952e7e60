#include "reports/TQRDetSoloOperaciones.h"

#include "reports/OperationListing.h"
#include "store/TDModulo.h"

namespace reports {

TQRDetSoloOperaciones::TQRDetSoloOperaciones(store::TDModulo& dm)
    : Report(QStringLiteral("QRDetSoloOperaciones")) {
    title = QStringLiteral("Operaciones de la Declaración");
    layOutOperationListing(
        *this, dm,
        bind(dm.statements.QDet_solo_operaciones, QStringLiteral("QDet_solo_operaciones")),
        ListingKind::Declared);
}

void openDeclaredOperations(store::TDModulo& dm) {
    const store::Table& decl = *dm.TDecl_juradas;
    store::Query& q = dm.statements.QDet_solo_operaciones;
    q.close();
    q.setParam(0, decl.field(QStringLiteral("Agente_id")).value());
    q.setParam(1, decl.field(QStringLiteral("Anio")).value());
    q.setParam(2, decl.field(QStringLiteral("Anticipo")).value());
    q.open();
}

} // namespace reports
