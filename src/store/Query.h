// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Catalog.h"
#include "store/Value.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace store {

class Database;
class Connection;
class Statement;

// SQL as written by the program, made ready for the engine: `:name` parameters become
// placeholders, table names (any letter case, with or without ".DB") become schema-qualified
// names, and the group whose connection runs it is found.
struct PreparedSql {
    QString sql;
    QStringList params;
    Group group = Group::Agent;
};
PreparedSql prepareSql(const Database& db, const QString& text);

// A named SQL statement with `:name` parameters, set in order. A name used twice is two
// parameters; setting a parameter by name sets every parameter of that name.
class Query {
public:
    Query(Database& db, QString sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    const QString& sql() const { return sql_; }
    int paramCount() const { return static_cast<int>(params_.size()); }
    const QString& paramName(int i) const { return prepared_.params[i]; }
    void setParam(int i, const Value& v);
    void setParam(const QString& name, const Value& v);
    const Value& param(int i) const { return params_[static_cast<std::size_t>(i)]; }

    // Runs a select; the cursor stands on the first row. Rows are read as the cursor reaches
    // them, and the statement is let go as soon as its last row is read.
    void open();
    void close();
    bool isOpen() const { return open_; }
    // Runs an UPDATE or DELETE; returns the number of rows changed.
    int execSql();

    // Counted by the engine without reading the rows, unless they were all read already.
    int recordCount() const;
    bool isEmpty() const { return pos_ == 0 && eof_; }
    bool eof() const { return eof_; }
    // Back to the first row: the select runs again.
    void first();
    void next();
    int fieldCount() const { return static_cast<int>(columns_.size()); }
    const QString& fieldName(int i) const { return columns_[static_cast<std::size_t>(i)]; }
    bool hasField(const QString& name) const { return columnIndex(name) >= 0; }
    // The current row's value of a result column (any letter case); null past the end.
    Value value(const QString& column) const;
    Value value(int column) const;
    Value operator[](const QString& column) const { return value(column); }

private:
    int columnIndex(const QString& name) const;
    void run();
    // Copies the statement's row into the current row and steps ahead to the next one.
    void takeRow();

    Database& db_;
    QString sql_;
    PreparedSql prepared_;
    std::vector<Value> params_;
    bool open_ = false;
    QStringList columns_;
    std::unique_ptr<Statement> stmt_; // standing on the row after the current one
    const Connection* conn_ = nullptr;
    std::vector<Value> row_;
    int pos_ = 0;
    bool eof_ = true;
    mutable std::optional<int> count_;
};

} // namespace store
