// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Value.h"

#include <QString>

namespace store {
class Query;
class Table;
} // namespace store

namespace reports {

// A table or a statement of the data module as a report reads it: rows from the first, and
// after the last row the cursor stays on it, so bands printed after a data set's rows (group
// footers, the summary) still read its last row.
class DataSet {
public:
    virtual ~DataSet() = default;
    virtual QString name() const = 0;
    virtual bool isOpen() const = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // The current row's value; throws store::EngineError for a name the data set lacks.
    virtual store::Value value(const QString& field) const = 0;
    // The value as the data set shows it when no mask is given: a table field's display
    // format, dates as dd/mm/yyyy, plain numbers otherwise.
    virtual QString displayText(const QString& field) const = 0;
    // A report walking the data set puts the cursor back where it found it, when it can.
    virtual void savePosition() {}
    virtual void restorePosition() {}
};

class TableData : public DataSet {
public:
    explicit TableData(store::Table& table) : table_(table) {}
    QString name() const override;
    bool isOpen() const override;
    void first() override;
    void next() override;
    bool eof() const override;
    store::Value value(const QString& field) const override;
    QString displayText(const QString& field) const override;
    void savePosition() override;
    void restorePosition() override;
    store::Table& table() const { return table_; }

private:
    store::Table& table_;
    long long saved_ = -1;
};

class QueryData : public DataSet {
public:
    QueryData(store::Query& query, QString name) : query_(query), name_(std::move(name)) {}
    QString name() const override { return name_; }
    bool isOpen() const override;
    void first() override;
    void next() override;
    bool eof() const override { return eof_; }
    store::Value value(const QString& field) const override;
    QString displayText(const QString& field) const override;
    store::Query& query() const { return query_; }

private:
    store::Query& query_;
    QString name_;
    int row_ = 0;
    bool eof_ = false;
};

// The text of a value without a mask: dates dd/mm/yyyy, floats in their plain form.
QString plainText(const store::Value& v);

} // namespace reports
