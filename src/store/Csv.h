// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// Comma-separated files in UTF-8 with RFC 4180 quoting, as the reference data is shipped.
namespace store::csv {

// An empty unquoted field stands for null (nullopt); a quoted "" is an empty text.
using Cell = std::optional<QString>;

struct Record {
    int line; // 1-based physical line where the record starts
    std::vector<Cell> cells;
};

// A malformed file, with the line where the fault lies.
class CsvError : public std::runtime_error {
public:
    CsvError(int line, const QString& detail);
    int line() const { return line_; }
    QString message() const { return message_; } // "Línea 7: comillas sin cerrar"

private:
    int line_;
    QString message_;
};

// Reads the records of a device one at a time, as parse() reads them.
class RecordReader {
public:
    explicit RecordReader(QIODevice& in);
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;
    // The next record, or nothing at the end. Throws CsvError.
    std::optional<Record> next();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// Reads every record. Lines end in LF or CRLF, the final line end is optional, and a
// completely empty last line is not a record (so a record made of one null cell cannot be
// the last of a file). Quoted fields may hold commas, doubled quotes and line ends. A UTF-8
// byte order mark at the start is skipped. Throws CsvError.
std::vector<Record> parse(const QByteArray& utf8);

// One record ending in "\n". A cell is quoted when it is an empty text, holds ',', '"',
// '\r' or '\n', or begins or ends with a blank; quotes inside are doubled.
QByteArray writeRecord(const std::vector<Cell>& cells);

} // namespace store::csv
