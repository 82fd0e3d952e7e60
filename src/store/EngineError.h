// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <stdexcept>

namespace store {

// Raised by a rule or event handler to abandon the operation that called it, silently:
// the row keeps its state and no further message is shown.
struct Abort {};

// A failure of the table engine. `code` carries the numbers the rules react to.
class EngineError : public std::runtime_error {
public:
    static constexpr int General = 0;
    static constexpr int KeyViolation = 9729;
    static constexpr int RequiredField = 9732;
    static constexpr int DetailRecordsExist = 9734;
    // A table file whose pages the engine cannot read.
    static constexpr int Damaged = 8961;
    // A file that is no table file, or one written with another key.
    static constexpr int NotATable = 12035;
    // Another program held the files longer than the connection waits for them.
    static constexpr int Busy = 10243;
    // The disk failed a read, write or sync.
    static constexpr int DiskError = 10253;

    EngineError(int code, const QString& message)
        : std::runtime_error(message.toStdString()), code_(code), message_(message) {}
    explicit EngineError(const QString& message) : EngineError(General, message) {}

    int code() const { return code_; }
    const QString& message() const { return message_; }

private:
    int code_;
    QString message_;
};

} // namespace store
