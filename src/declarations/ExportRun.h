// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "declarations/ExportWriters.h"
#include "ports/Dialogs.h"
#include "ports/Drives.h"

#include <QString>
#include <QStringList>

namespace store {
class TDModulo;
}

namespace declarations {

// The export screen's status label and progress bar, with the bar's maximum.
class ExportProgress : public ExportView {
public:
    virtual void setMaximum(int maximum) = 0;
};

inline constexpr const char* kStatusGrouping = "Agrupando Información .......";

// What a destination is: drive A: (written across diskettes, always into the root of the
// medium), or a directory.
bool isDisketteDestination(const QString& destination);

struct ExportRunResult {
    bool written = false; // false when a diskette was too full or the user cancelled one
    QString passCode;
    // The files written, in order: the file in the directory, or each diskette's file as
    // "A:\1<pass code>.dra", "A:\2<pass code>.dra", ...
    QStringList files;
};

// Writes the export file of the current declaration of TDecl_juradas to `destination`: across
// the diskettes of `driveA` when it names drive A:, else into that directory (created when
// missing). While it runs TOperaciones is filtered to the declaration; the filter is off again
// however the run ends. Throws Failure on an input/output or conversion error.
ExportRunResult runExport(store::TDModulo& dm, const QString& destination, ports::Drives& driveA,
                          ExportProgress& progress);

// A removable drive mounted on a directory: the medium in it is what is mounted there. A
// directory that is missing or is not a mount point is a drive without a medium. Every write
// reaches the file system at once, so the free space counts what was written.
class RemovableDrive : public ports::Drives {
public:
    explicit RemovableDrive(QString mountPoint);
    const QString& mountPoint() const { return mountPoint_; }
    bool hasMedium() const;
    std::int64_t freeSpace() override;
    std::unique_ptr<ports::DriveFile> create(const QString& fileName) override;

private:
    QString mountPoint_;
};

} // namespace declarations
