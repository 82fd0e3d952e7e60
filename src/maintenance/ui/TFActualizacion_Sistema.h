// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QProgressBar;
class QPushButton;

namespace store {
class TDModulo;
}

namespace maintenance::ui {

// "Actualizaciones del Sistema": replaces the database's tables of one kind of reference data
// by the files of the "actualizaciones" folder. The menu appends the kind's suffix to the
// caption before showing it; the screen reads its kind from there.
class TFActualizacion_Sistema : public QDialog {
    Q_OBJECT
public:
    explicit TFActualizacion_Sistema(store::TDModulo& dm, QWidget* parent = nullptr);

    // Each showing: the progress bar from 0 to the number of files the kind copies.
    void FormActivate();
    // "&Comenzar Actualización": the update of the caption's kind; it can be repeated.
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    // The caption names the data being updated: the window widens to show it whole.
    void changeEvent(QEvent* event) override;

private:
    store::TDModulo& dm_;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

} // namespace maintenance::ui
