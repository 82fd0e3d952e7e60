// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <vector>

class QLineEdit;
class QWidget;

namespace store {
class Table;
}

namespace operations::ui {

// Read-only fields of the row a table is on, the row being inserted included (the entry
// screens show the operation and the party before they are ever posted).
class ShownFields {
public:
    // A read-only field named `objectName` that shows `field`.
    QLineEdit* add(QWidget* parent, const char* objectName, const char* field);
    void refresh(const store::Table& table) const;

private:
    struct Shown {
        QLineEdit* edit;
        QString field;
    };
    std::vector<Shown> shown_;
};

} // namespace operations::ui
