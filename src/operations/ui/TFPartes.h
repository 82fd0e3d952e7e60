// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QPushButton;

namespace store {
class TDModulo;
}

namespace operations::ui {

class PartyGrid;

// The parties of the committed operation the register stands on, read-only.
class TFPartes : public QDialog {
public:
    explicit TFPartes(store::TDModulo& dm, QWidget* parent = nullptr);

    void FormActivate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    store::TDModulo& dm_;
    PartyGrid* DBGrid1;
    QPushButton* BitBtn7;
};

} // namespace operations::ui
