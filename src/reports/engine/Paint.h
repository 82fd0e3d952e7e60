// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/engine/Document.h"

#include <QFont>
#include <QString>
#include <QStringList>

class QPainter;
class QPaintDevice;

namespace reports {

// Every report prints in DejaVu Sans, so a document looks the same on every machine.
QFont reportFont(const TextStyle& style);

// The report font for painting on `device` at `pxPerMm` device pixels to the millimetre, so
// that a text takes the same millimetres on the screen, the printer and the PDF.
QFont deviceFont(const TextStyle& style, const QPaintDevice& device, double pxPerMm);
// Width of a text and height of one line, in millimetres, for the layout.
double textWidth(const QString& text, const TextStyle& style);
double lineHeight(const TextStyle& style);
// The text broken at blanks into lines no wider than `width`; a word longer than the width
// is cut where it overflows. Line breaks in the text are kept.
// The text cut to fit `width` (mm) with "…" at its end; unchanged when it fits.
QString elideText(const QString& text, const TextStyle& style, double width);
QStringList wrapText(const QString& text, const TextStyle& style, double width);

// Paints a page with `pxPerMm` device pixels per millimetre, the paper's top-left corner at
// the painter's origin.
void paintPage(QPainter& painter, const Page& page, double pxPerMm);

// Writes every page to a PDF file; throws store::EngineError when it cannot.
void writePdf(const Document& document, const QString& path);

} // namespace reports
