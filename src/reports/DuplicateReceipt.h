// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/engine/Document.h"

#include <QDate>

#include <cstdint>
#include <vector>

namespace store {
class TDModulo;
}

namespace reports {

inline constexpr const char* kDuplicado = "DUPLICADO";
inline constexpr const char* kAnulado = "ANULADO";

enum class DuplicateCopies { Both, Contributors, Agent };

// The receipt of a committed operation of the current agent, laid out again from the
// committed rows with the figures it was issued with, marked "DUPLICADO" and "Emitido el"
// the day of the reprint; an annulled operation is crossed by "ANULADO". The copies come in
// the order the receipt printed them, the contributors' first. Throws store::EngineError
// when the operation is not one of the agent's.
std::vector<Document> duplicateReceipt(store::TDModulo& dm, std::int64_t operationId,
                                       const QDate& issued, DuplicateCopies copies);

// The key of the agent's operation with that receipt number; 0 when there is none.
std::int64_t operationOfReceipt(store::TDModulo& dm, std::int64_t receipt);

} // namespace reports
