// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/engine/Document.h"

#include <QString>

#include <functional>

class QPrinter;

namespace reports {

// The folder that receives the documents printed while no printer is installed.
QString printsFolder(const QString& databaseDirectory);

// Writes the document as a PDF into `folder` (created when missing) under a name made from
// its title, never over an earlier file; returns the path written. Throws
// store::EngineError when it cannot.
QString saveInFolder(const Document& document, const QString& folder);

// Sets the printer up for the document: A4, its orientation, one copy, the whole paper as
// the painting area.
void setUpPrinter(QPrinter& printer, const Document& document);

// Paints every page on the printer, calling `pageDone` with the count of pages sent; false
// when the printer refused to start or to finish the job.
bool printPages(QPrinter& printer, const Document& document,
                const std::function<void(int)>& pageDone = {});

} // namespace reports
