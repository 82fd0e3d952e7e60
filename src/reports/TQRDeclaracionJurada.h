// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/engine/Report.h"

namespace ports {
class Printer;
}
namespace store {
class TDModulo;
}

namespace reports {

// The sworn declaration of the current row of TDecl_juradas: the agent, the period, the sums
// of QRep_DeclJurada and the amount to pay in figures and words. The caller fills the labels.
class TQRDeclaracionJurada : public Report {
public:
    explicit TQRDeclaracionJurada(store::TDModulo& dm);

    // Opens QRep_DeclJurada on the current declaration and fills the pass code, the amount
    // to pay in figures and words and the line for a period without withholdings.
    void prepare(const QString& passCode);

    Label* QRLPara = nullptr;        // the copy: "Para la V.R.E.L.", "Para el Agente de Retención"
    Label* QRLPass = nullptr;        // the pass code
    Label* QRLVrel = nullptr;        // the amount to pay in figures
    Label* QRLMontoLetras = nullptr; // the amount to pay in words
    Label* QRLvacio = nullptr;       // said when nothing was withheld

private:
    store::TDModulo& dm_;
};

inline constexpr const char* kCopiaVrel = "Para la V.R.E.L.";
inline constexpr const char* kCopiaAgente = "Para el Agente de Retención";
inline constexpr const char* kSinRetenciones = "No se han practicado Retenciones en este período.";

// Prints the form of the current declaration twice, the authority's copy first. False when a
// copy did not come out (the printer told the user why).
bool printDeclarationForm(store::TDModulo& dm, const QString& passCode, ports::Printer& printer);

} // namespace reports
