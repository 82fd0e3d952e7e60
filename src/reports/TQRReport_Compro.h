// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/engine/Report.h"

namespace ports {
class Printer;
}
namespace store {
class Query;
class TDModulo;
} // namespace store

namespace reports {

// The receipt ("Comprobante de Retención") of the operation being entered, over the
// statement QRep_Comprobante: its operation row prints the operation block, its party rows
// the party lines. Reads the agent from TAgentes, the brand/model from QDescript_mar_modelo
// and the act's description from TActividades.
class TQRReport_Compro : public Report {
public:
    explicit TQRReport_Compro(store::TDModulo& dm);
    // The same receipt over `rows`, a statement of QRep_Comprobante's columns (a reprint reads
    // the committed tables).
    TQRReport_Compro(store::TDModulo& dm, store::Query& rows);

    Label* QRLPara = nullptr;        // the copy: "Para el/los Contribuyente/s.", "Para el Agente."
    Label* QRLComprobante = nullptr; // the receipt number, ten digits
    Label* QRLMontoLetras = nullptr; // the total in words
    Label* QRLDESC_TIPO_AUTOMOTOR = nullptr;
    Label* QRLDescActividad = nullptr;
    // Empty on the receipt handed over at the commit; a reprint names itself there.
    Label* QRLDuplicado = nullptr;
    Label* QRLEmitido = nullptr;

private:
    void QRSubDetail1BeforePrint(bool& printBand);

    store::TDModulo& dm_;
    DataSet* comprobante_ = nullptr;
};

// Prints the receipt of the scratch operation (the current row of TOperaciones_temp, for the
// current agent of TAgentes) in two copies, the contributors' first: opens
// QDescript_mar_modelo and QRep_Comprobante for it, sets the receipt number and the total in
// words, and prints each copy through `printer`. Returns false, after telling the user why,
// when a copy did not come out or the operation is not found in QRep_Comprobante; engine
// errors reach the caller as store::EngineError.
bool printReceipt(store::TDModulo& dm, ports::Printer& printer);

} // namespace reports
