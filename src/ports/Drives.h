// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>

namespace ports {

// A drive that cannot be read or written; the message says why, in Spanish.
class DriveError : public std::runtime_error {
public:
    explicit DriveError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A file being written on a drive. It keeps a temporary name until commit() gives it its
// own; destroyed before that, it leaves nothing under its name.
class DriveFile {
public:
    virtual ~DriveFile() = default;
    virtual void write(const QByteArray& bytes) = 0; // throws DriveError
    virtual void commit() = 0;                       // throws DriveError
};

// The removable drive A: as the diskette writer sees it. The program implements it over a
// mounted directory; tests and `tramvel-admin exportar --disquete` over simulated diskettes.
class Drives {
public:
    virtual ~Drives() = default;
    // Free bytes of the medium in the drive; 0 when there is none or it cannot be read.
    virtual std::int64_t freeSpace() = 0;
    // Starts a file of that name in the root of the medium, replacing one of that name when
    // committed.
    virtual std::unique_ptr<DriveFile> create(const QString& fileName) = 0;
};

} // namespace ports
