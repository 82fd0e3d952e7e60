// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QProgressBar;
class QPushButton;

namespace common {
class DrivePicker;
}
namespace ports {
class Clock;
}
namespace store {
class TDModulo;
}

namespace maintenance::ui {

class BackupSettingsDialog;

// "Copia de Respaldo": archives the database directory into a folder of drive C: or onto the
// removable drive A:. The main menu closes every table before showing it and opens them
// again after.
class TFCopia_Respaldo : public QDialog {
    Q_OBJECT
public:
    TFCopia_Respaldo(store::TDModulo& dm, const ports::Clock& clock, QWidget* parent = nullptr);

    void FormActivate();
    void BitBtn1Click(); // "&Generar Respaldo"
    void BitBtn3Click(); // "Directorio por Defecto"
    // The archive the last run wrote, or empty.
    const QString& lastArchive() const { return lastArchive_; }
    BackupSettingsDialog& settings() { return *settings_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    store::TDModulo& dm_;
    const ports::Clock& clock_;
    common::DrivePicker* picker_;
    QProgressBar* progress_;
    BackupSettingsDialog* settings_;
    QString databaseDir_;
    QString lastArchive_;
};

} // namespace maintenance::ui
