// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Value.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

class Connection;

// How long every connection waits for a lock that another program holds before it gives up:
// eight seconds unless a test makes it shorter.
void setBusyWait(int milliseconds);
int busyWait();
inline constexpr const char* kBusyMessage =
    "La base de datos está siendo usada por otro programa; intente nuevamente.";

// A prepared statement; reset and rebound for every use.
class Statement {
public:
    Statement(Connection& conn, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void reset();
    void bind(int index, const Value& v); // 1-based
    void bindAll(const std::vector<Value>& values);
    bool step(); // true while a row is available
    void exec(); // runs to completion
    int columnCount() const;
    QString columnName(int i) const;
    QString columnDeclType(int i) const;
    Value column(int i) const; // stored form; DATE columns come back as dates
    std::int64_t columnInt(int i) const;

    // Rows read by every statement of the process: how tests see what an operation costs.
    static std::uint64_t rowsStepped() { return rowsStepped_.load(std::memory_order_relaxed); }

private:
    static std::atomic<std::uint64_t> rowsStepped_;
    Connection& conn_;
    sqlite3_stmt* stmt_ = nullptr;
    QString sql_;
};

// One SQLCipher connection. Its main database is a real table file, so a transaction over
// several attached files commits through a master journal: all files change, or none.
class Connection {
public:
    enum class Mode { ReadWrite, ReadOnly, Create };

    Connection(const QString& mainFile, Mode mode);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void attach(const QString& file, const QString& schema);
    void exec(const QString& sql);
    // Before a whole-file check, which reads the file several times (or, for the engine's
    // integrity_check, looks every row up in each index): with the default small cache every
    // pass reads and decrypts each page again.
    void enlargeCacheForCheck();
    std::int64_t lastInsertRowId() const;
    int changes() const;
    bool inTransaction() const;
    sqlite3* handle() const { return db_; }
    const QString& mainFile() const { return mainFile_; }

    // Turns the last error of the connection into an EngineError with our codes and a
    // Spanish message; `context` names what was being done.
    [[noreturn]] void raise(int rc, const QString& context) const;

private:
    void hardenConnection();
    QString damagedTable() const;
    QString fileOfError() const;
    void applyKey(const QString& schema);
    sqlite3* db_ = nullptr;
    QString mainFile_;
};

// A write transaction on one connection: committed explicitly, rolled back otherwise.
// Beginning it takes the write lock of every file of the connection (waiting while another
// program holds one), so what is read inside it stays as read until the commit.
class Transaction {
public:
    explicit Transaction(Connection& conn);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    // Rolls back now rather than when the transaction goes out of scope.
    void rollback() noexcept;

    // A disk that fails while the engine syncs after its commit point makes COMMIT report an
    // I/O error for work that is stored. On such an error `stored` reads the files again and
    // tells whether the work is there: then the outcome says so; otherwise the error goes on.
    enum class Outcome { Committed, StoredDespiteDiskError };
    Outcome commit(const std::function<bool()>& stored);

private:
    Connection& conn_;
    bool done_ = false;
};

QString quoteIdentifier(const QString& name);
QString quoteLiteral(const QString& text);

} // namespace store
