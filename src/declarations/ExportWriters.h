// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "declarations/ExportFile.h"
#include "ports/Dialogs.h"
#include "ports/Drives.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace declarations {

// What the writers show on the export screen: its status label and progress bar.
class ExportView {
public:
    virtual ~ExportView() = default;
    virtual void setStatus(const QString& text) = 0;
    virtual void step() = 0;
    // Hides the progress bar and sets it back to 0.
    virtual void finish() = 0;
};

// For runs that show nothing.
class SilentExportView : public ExportView {
public:
    void setStatus(const QString&) override {}
    void step() override {}
    void finish() override {}
};

// The results of the diskette writer, as the export run tests them.
enum class DisketteResult {
    Complete = 0,  // the last file is complete
    Cancelled = 1, // the user cancelled a diskette change; earlier diskettes keep their files
    NoRoom = 2,    // the first diskette was not empty enough; nothing was written
};

// Free space that the first diskette must exceed, below which a diskette is full, and that
// a newly inserted diskette must have.
inline constexpr std::int64_t kFirstDisketteFree = 1'457'600;
inline constexpr std::int64_t kDisketteFullBelow = 10'240;
inline constexpr std::int64_t kEmptyDisketteFree = 1'457'664;

inline constexpr const char* kDisketteCaption = "Rótulo - Disco N° ";
inline constexpr const char* kDisketteText = "Por Favor Inserte un Disquete Vacio.";

// Writes the file as "1<pass code>.dra" into `directory`, returning its path. Throws
// ExportError on an input/output error; no file is then left under that name.
QString writeToDirectory(const DeclarationFile& file, const QString& directory, ExportView& view);

// Writes the file across the diskettes of `drive`, asking for each further one through
// `dialogs`. Throws ExportError on an input/output error.
DisketteResult writeToDiskettes(const DeclarationFile& file, ports::Drives& drive,
                                ports::Dialogs& dialogs, ExportView& view);

// A file written as DirectoryDrive writes one, but handed to the file system at every write.
std::unique_ptr<ports::DriveFile> createFlushedFile(const QString& path);

// A directory taken as the root of a drive: free space as the file system reports it;
// files written under a temporary name and renamed into place when committed. Writes are
// buffered, so the free space it reports lags behind them.
class DirectoryDrive : public ports::Drives {
public:
    explicit DirectoryDrive(QString root);
    std::int64_t freeSpace() override;
    std::unique_ptr<ports::DriveFile> create(const QString& fileName) override;

private:
    QString root_;
};

// Diskettes of a given capacity simulated as the directories disco-1, disco-2, ... of a
// destination. The drive holds no diskette until one is inserted; the free space of the one
// in the drive is its capacity less the bytes of the files written on it.
class SimulatedDiskettes : public ports::Drives {
public:
    SimulatedDiskettes(QString destination, std::int64_t capacity);
    // Puts the next blank diskette, numbered from 1, into the drive.
    void insertBlank();
    int current() const { return disk_; }
    QString directoryOf(int disk) const;

    std::int64_t freeSpace() override;
    std::unique_ptr<ports::DriveFile> create(const QString& fileName) override;

private:
    QString destination_;
    std::int64_t capacity_;
    int disk_ = 0;
    std::int64_t used_ = 0;
};

} // namespace declarations
