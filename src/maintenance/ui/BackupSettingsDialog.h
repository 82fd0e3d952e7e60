// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <functional>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;

namespace store {
class TDModulo;
}

namespace maintenance::ui {

// "Configuración de Respaldo": the places a backup goes to besides "Respaldo" and the days
// after which a new backup is asked for, saved in the engine file on "&Aceptar".
class BackupSettingsDialog : public QDialog {
    Q_OBJECT
public:
    BackupSettingsDialog(store::TDModulo& dm, QWidget* parent = nullptr);

    // Shows the saved settings again.
    void load();
    // A folder of the removable drive is kept as "A:\...", so that it follows the drive. The
    // database's own folder is refused with a message: false.
    bool addPlace(const QString& folder);
    void removeSelectedPlace();
    // Saves; a file that cannot be written is told and the dialog stays open.
    void accept() override;

    // Asks for a folder; tests answer it.
    using FolderChooser = std::function<QString(QWidget*, const QString& startDir)>;
    void setFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QListWidgetItem* addItem(const QString& configured);

    store::TDModulo& dm_;
    QListWidget* places_;
    QSpinBox* days_;
    QPushButton* remove_;
    FolderChooser chooseFolder_;
};

} // namespace maintenance::ui
