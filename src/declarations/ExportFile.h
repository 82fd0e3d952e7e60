// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "declarations/Failures.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace store {
class TDModulo;
}

namespace declarations {

struct DeclarationKey {
    std::int64_t agenteId = 0;
    int anio = 0;
    int anticipo = 0;
};

// One line of the file, in Windows-1252 with its CR LF, and what the export screen shows
// around it.
struct ExportLine {
    QByteArray bytes;
    QString statusBefore;       // set on the status label before the line, when not empty
    bool endsOperation = false; // the last line of an operation with its parties
};

// Every line of a declaration's file, in order, made before anything is written so that a
// text the code page cannot hold stops the export while no file exists yet.
struct DeclarationFile {
    QString passCode;
    QString checkCode;
    std::vector<ExportLine> lines;
    int operations = 0;
    int parties = 0;
    int retenidos = 0;
    std::int64_t bytes() const;
};

inline constexpr const char* kHeader = "DJTELVORAV2.3";
inline constexpr const char* kEof = "Eof";
inline constexpr const char* kStatusOperations = "Cargando Operaciones Practicadas ";
inline constexpr const char* kStatusRetenidos = "Cargando Retenidos de la Declaración ";

// The file of the declaration of that agent and period, from the stored rows: the
// declaration, the agent, its operations in receipt order with their parties, and the
// withheld parties of the period. Throws ExportError when the declaration or its agent is
// missing or a stored text has a character outside Windows-1252 (naming table, row and
// character), and declarations::ConversionError when the pass code cannot be computed.
DeclarationFile buildDeclarationFile(store::TDModulo& dm, const DeclarationKey& key);

} // namespace declarations
