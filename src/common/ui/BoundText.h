// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

namespace store {
class Table;
}

namespace common {

// A read-only field of a table's current row, shown as the screens show it. The shared
// screens refresh it each time they show, since the row is whatever the caller stands on.
class BoundText : public QLineEdit {
public:
    BoundText(QString fieldName, QWidget* parent);
    void bind(store::Table& table) { table_ = &table; }
    void refresh();
    const QString& fieldName() const { return fieldName_; }

private:
    QString fieldName_;
    store::Table* table_ = nullptr;
};

} // namespace common
