// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "maintenance/BackupRules.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace shell {
class MenuView;
}
namespace store {
class TDModulo;
}

namespace maintenance::ui {

// "Recuperación de la Copia de Respaldo": replaces the database directory by a backup
// archive once it proved sound. Closing the screen opens the tables again and sets the main
// menu after what the directory now holds.
class TFRecuperar_Backup : public QDialog {
    Q_OBJECT
public:
    TFRecuperar_Backup(store::TDModulo& dm, shell::MenuView& menu, QWidget* parent = nullptr);

    void FormActivate();
    void BitBtn2Click(); // "&Abrir"
    void BitBtn4Click(); // "Directorio por Defecto"
    void BitBtn1Click(); // "&Recuperar Base de Datos"

    // The file dialog, replaced by tests: returns the chosen path or empty.
    using FileChooser = std::function<QString(QWidget*, const QString& startDir)>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override; // FormClose

private:
    void listArchives();
    void archiveChosen(QTreeWidgetItem* item);

    store::TDModulo& dm_;
    shell::MenuView& menu_;
    RestoreRules rules_;
    QLineEdit* Edit1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QProgressBar* progress_;
    QTreeWidget* archives_;
    QString databaseDir_;
    FileChooser chooseFile_;
};

} // namespace maintenance::ui
