// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One committed operation of the agent read whole, its fields as the entry screen shows them,
// for a read-only view.
#include "search/OperationSearch.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace store {
class TDModulo;
}

namespace search {

struct PartyShare {
    QString name, docType, document, address, locality, province, postcode;
    QString share;      // "Impuesto_x_parte" as shown; empty when it was never stored
    QString totalShare; // "Total_Impuesto_x_parte" as shown
};

struct OperationDetail {
    std::int64_t id = 0;
    // The stored columns of the operation by name, each shown with its display format; a
    // null column is an empty text.
    std::map<QString, QString> shown;
    QString act;         // "0000001 - TRANSFERENCIA"
    QString vehicleType; // "01 - AUTOMOTORES"; empty without one
    QString brandModel;  // the description of the brand and model code, or the code itself
    State state = State::Pending;
    std::optional<Period> period;
    // The declaration it was declared in: "Declaración Jurada 03/2019 - Rectificativa 0 -
    // Presentada"; empty when it was never declared.
    QString declaration;
    std::vector<PartyShare> parties; // in the order they were entered

    // The shown text of a stored column; empty for an unknown one.
    QString text(const QString& column) const;
};

// Reads the operation `id` of the current agent with its parties. Throws store::EngineError
// when it is not one of the agent's.
OperationDetail readOperation(store::TDModulo& dm, std::int64_t id);

} // namespace search
