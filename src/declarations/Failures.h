// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <stdexcept>

namespace declarations {

// A failure of the declarations subsystem, told to the user with its Spanish message.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A text of the declaration that does not convert to the number the codes need.
class ConversionError : public Failure {
public:
    using Failure::Failure;
};

// Why a declaration file cannot be made, written or read back.
class ExportError : public Failure {
public:
    using Failure::Failure;
};

} // namespace declarations
