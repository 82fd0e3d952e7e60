// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/Printer.h"
#include "reports/engine/Document.h"

namespace ports {

bool Printer::printCopies(std::span<const reports::Document> copies) {
    // Copies print in span order and the loop stops at the first one that fails, so later copies
    // are skipped; an empty span returns true.
    for (const reports::Document& copy : copies)
        if (!print(copy)) return false;
    return true;
}

} // namespace ports
