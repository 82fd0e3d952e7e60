// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <map>

namespace declarations {

// What reading an export file back found in it.
struct ExportCheck {
    QString passCode;
    QString checkCode;
    int files = 0;
    std::map<QString, int> records; // by record type: "100", "110", "120", "121", "130", "D00"
    // The totals of the "100" record and the sums of the same amounts over the "120" records
    // of operations not annulled, in the order of kTotalNames.
    std::array<double, 5> declared{};
    std::array<long double, 5> summed{};
};

// The declaration totals beside the operation column each one sums.
struct TotalName {
    const char* declaration;
    const char* operation;
    int declarationField; // 0-based field of the "100" record
    int operationField;   // 0-based field of the "120" record
};
extern const std::array<TotalName, 5> kTotalNames;

// Reads an export file, or the files of a diskette set in disk order, and checks what the
// authority's software relies on: the names, Windows-1252, CR LF line ends, the header and
// check code, the syntax, field counts and values of every record, the nesting of parties
// under their operation, the continuation chain and "Eof"; and the rules between records:
// every operation has a party and none twice, every party has its "130" record under the same
// name and every "130" record is a party's, once; no text holds a control character. Throws
// ExportError naming the first fault (file and line). The totals of the "100" record are
// read, not checked against the operations: a declaration keeps the totals it was given.
ExportCheck checkExportFiles(const QStringList& paths);

} // namespace declarations
