// TEMPORARY: replaced at merge
// SPDX-License-Identifier: GPL-3.0-or-later
#include "declarations/ExportMarks.h"

#include <stdexcept>

namespace declarations {

std::map<int, QDate> exportedMonths(store::Database&, int, int) {
    throw std::logic_error("pendiente de integrar");
}

void recordExport(store::Database&, int, int, int, const QDate&) {
    throw std::logic_error("pendiente de integrar");
}

} // namespace declarations
