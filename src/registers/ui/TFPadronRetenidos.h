// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Table.h"

#include <QDialog>

#include <vector>

class QPushButton;
class QTableWidget;

namespace store {
class TDModulo;
}

namespace registers {
class RegisterRules;
}

namespace registers::ui {

class TFContribuyentes;

// The register of withheld parties: a read-only list by name, and the buttons that add,
// change and delete a party through the party screen.
class TFPadronRetenidos : public QDialog {
    Q_OBJECT
public:
    TFPadronRetenidos(store::TDModulo& dm, TFContribuyentes& party, QWidget* parent = nullptr);

    // Runs each time the screen is shown.
    void FormActivate();
    void NuevoClick();
    void EliminarClick();
    void ModificarClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Lists the rows again and selects the table's current row.
    void reload();
    void enableRowButtons(bool on);
    bool hasRows() const;
    void rowChosen(int row);

    store::TDModulo& dm_;
    RegisterRules& rules_;
    TFContribuyentes& party_;
    QTableWidget* DBGrid1;
    QPushButton* BNuevo;
    QPushButton* BEliminar;
    QPushButton* BModificar;
    QPushButton* BVolver;
    std::vector<store::Table::Bookmark> rows_;
    bool reloading_ = false;
};

} // namespace registers::ui
