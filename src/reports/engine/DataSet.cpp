// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/engine/DataSet.h"

#include "store/Formats.h"
#include "store/Query.h"
#include "store/Table.h"

namespace reports {

QString plainText(const store::Value& v) {
    if (v.isNull()) return {};
    if (v.isDate()) return store::formats::dateToText(v.asDate());
    if (v.isFloat()) return store::formats::floatToText(v.asFloat());
    return v.asText();
}

QString TableData::name() const {
    return table_.name();
}

bool TableData::isOpen() const {
    return table_.isOpen();
}

void TableData::first() {
    table_.first();
}

void TableData::next() {
    table_.next();
}

bool TableData::eof() const {
    return table_.eof();
}

store::Value TableData::value(const QString& field) const {
    return table_.field(field).value();
}

QString TableData::displayText(const QString& field) const {
    return table_.field(field).displayText();
}

// An empty table has no row to mark, so -1 is kept and restorePosition then leaves the cursor
// where it is.
void TableData::savePosition() {
    saved_ = table_.isEmpty() ? -1 : table_.bookmark();
}

void TableData::restorePosition() {
    if (saved_ >= 0) table_.gotoBookmark(saved_);
}

bool QueryData::isOpen() const {
    return query_.isOpen();
}

void QueryData::first() {
    query_.first();
    row_ = 0;
    // The statement's record count decides eof: zero rows means eof right after first(), and row_
    // counts the rows passed.
    eof_ = query_.recordCount() == 0;
}

void QueryData::next() {
    // With 3 rows, at row_ 2 the sum reaches the count, so next() only sets eof and the statement
    // stays on its last row.
    if (row_ + 1 >= query_.recordCount()) {
        eof_ = true;
        return;
    }
    query_.next();
    ++row_;
}

store::Value QueryData::value(const QString& field) const {
    return query_.value(field);
}

QString QueryData::displayText(const QString& field) const {
    // The statement has no display format of its own, so the shown text is the plain form of the
    // value.
    return plainText(value(field));
}

} // namespace reports
