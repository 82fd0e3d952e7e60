// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/engine/Band.h"

#include <QImage>
#include <QStringList>

// The heading every printed document shares: the seal at the top left and the three lines
// with the names of the issuing authority, centred.
namespace reports {

QImage sealPicture();
QStringList authorityLines();

// Adds the seal and the authority lines to the top of a band `width` millimetres wide;
// returns the height they take.
double addLetterhead(Band& band, double width);
// "Página N°:" and the page number at the right of a band, `y` millimetres from its top.
void addPageNumber(Band& band, double y);
// The centred line that names the agent's duty, `y` millimetres from the top of the band.
void addAgentTitle(Band& band, double y, double width);

} // namespace reports
