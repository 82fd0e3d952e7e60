// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "declarations/Failures.h"

#include <QString>

namespace declarations {

// What the two codes of a declaration are derived from.
struct CodeInputs {
    QString agentCuit;
    int anio = 0;
    int anticipo = 0;
    double totalSujetoRetencion = 0;
    double totalRetenido = 0;
};

// One pair of the intermediate number, as text, mapped into the range the codes use: above
// "80" it loses 19, below "33" it gains 48 (both compared as text). Throws ConversionError
// when a pair that must be converted is not a number.
QString mapPair(const QString& pair);

// The ten-digit pass code that names the export file and is printed on the form.
QString passCode(const CodeInputs& in);

// The five-character check code of a pass code: the character of each pair's number plus
// its offset (3, 17, 9, 15, 12).
QString checkCode(const QString& passCode);

// "<disk><pass code>.dra".
QString exportFileName(int disk, const QString& passCode);

} // namespace declarations
