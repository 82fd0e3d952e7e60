// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/ui/ShownFields.h"

#include "store/Table.h"

#include <QLineEdit>

namespace operations::ui {

QLineEdit* ShownFields::add(QWidget* parent, const char* objectName, const char* field) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(objectName));
    edit->setReadOnly(true);
    // With no focus these fields stay out of the tab chain, so the clerk only moves among inputs.
    edit->setFocusPolicy(Qt::NoFocus);
    shown_.push_back({edit, QLatin1String(field)});
    return edit;
}

void ShownFields::refresh(const store::Table& table) const {
    for (const Shown& s : shown_) {
        // A closed table or an unknown field leaves the edit empty.
        const store::Field* f = table.isOpen() ? table.findField(s.field) : nullptr;
        s.edit->setText(f ? f->displayText() : QString());
        // Long text shows from its beginning.
        s.edit->setCursorPosition(0);
    }
}

} // namespace operations::ui
