// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QListWidget;
class QProgressBar;
class QPushButton;

namespace store {
class TDModulo;
}

namespace maintenance::ui {

// "Reparación de Tablas": verifies and rebuilds every table of the database, one after the
// other, keeping a copy of each, and tells whether all were rebuilt. The main menu closes
// every table before showing it and opens them again when it closes.
class TFReparacion : public QDialog {
    Q_OBJECT
public:
    explicit TFReparacion(store::TDModulo& dm, QWidget* parent = nullptr);

    // Each showing: "&Reparar" enabled, only the idle memo, the progress bar at zero.
    void FormActivate();
    // "&Reparar": one run over every table; a second run needs the screen opened again.
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showMemo(QWidget* memo);

    store::TDModulo& dm_;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QWidget* Memo1; // idle
    QWidget* Memo2; // working
    QWidget* Memo3; // all repaired
    QWidget* Memo4; // some not repaired
    QProgressBar* ProgressBar1;
    // What happened to each table, for the office and the help desk.
    QListWidget* LBResultados;
};

} // namespace maintenance::ui
