// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/BoundText.h"

#include "store/Table.h"

namespace common {

// Read-only and out of the focus chain, so the clerk can neither type into it nor Tab to it.
BoundText::BoundText(QString fieldName, QWidget* parent)
    : QLineEdit(parent), fieldName_(std::move(fieldName)) {
    setObjectName(fieldName_);
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
}

void BoundText::refresh() {
    QString text;
    // An unbound, closed or empty table, or a name with no field, leaves the edit blank.
    if (table_ && table_->isOpen() && !table_->isEmpty())
        if (const store::Field* f = table_->findField(fieldName_)) text = f->displayText();
    setText(text);
    setCursorPosition(0);
}

} // namespace common
