// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/ui/QtDialogs.h"

#include <QDialog>

#include <map>
#include <vector>

class QFrame;

namespace store {
class TDModulo;
class Table;
} // namespace store

namespace common {
class BoundText;
}

namespace app {

// The confirmation screen: shows the record about to be deleted, one panel at a time, and asks
// "&Aceptar" or "&Cancelar".
class TFMensajes : public QDialog, public common::ConfirmationScreen {
    Q_OBJECT
public:
    explicit TFMensajes(QWidget* parent = nullptr);
    // Binds each panel's fields to its table once the data module exists.
    void bind(store::TDModulo& dm);

    // Shows the one panel with the current row of its table; true for "&Aceptar", false for
    // "&Cancelar" or closing the window. The panel is hidden again afterwards.
    bool askConfirmation(ports::Confirmation which) override;
    QFrame& panel(ports::Confirmation which) const { return *panels_.at(which).frame; }

private:
    struct Panel {
        QFrame* frame = nullptr;
        std::vector<common::BoundText*> fields;
    };
    Panel& addPanel(ports::Confirmation which, std::initializer_list<const char*> lines);
    void hideAllPanels();

    std::map<ports::Confirmation, Panel> panels_;
};

} // namespace app
