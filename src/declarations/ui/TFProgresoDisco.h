// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeView;

namespace ports {
class Drives;
class Printer;
} // namespace ports
namespace store {
class TDModulo;
}

namespace declarations::ui {

// "Aguarde un Momento": writes the export file of the current declaration of TDecl_juradas
// onto diskettes in drive A: or into a directory of drive C:, then prints the declaration
// form twice. Drive C: is the file system, opened at the database directory; drive A: is the
// removable-media directory of the engine configuration.
class TFProgresoDisco : public QDialog {
    Q_OBJECT
public:
    TFProgresoDisco(store::TDModulo& dm, QWidget* parent = nullptr);
    ~TFProgresoDisco() override;

    // What stands for drive A: and for the printer; the screen's own until replaced.
    void setDriveA(ports::Drives& drive) { driveA_ = &drive; }
    void setPrinter(ports::Printer& printer) { printer_ = &printer; }

    void FormActivate();
    void BComenzarClick(); // "&Comenzar a Generar"
    void BitBtn3Click();   // "Directorio por Defecto"
    void BVolverClick();   // "&Volver"
    // The directory tree on that directory of the current drive, as a click on it does.
    void chooseDirectory(const QString& path);
    // The directory tree's current path: a directory of the file system, or "A:\..." on drive A:.
    QString destination() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Progress;
    void driveChosen(int index);
    void showDefaultDirectory();
    void showPending();
    bool disketteReady();

    store::TDModulo& dm_;
    QString databaseDir_;
    QString removableDir_;
    // The directory to show in the tree once the model has read the folders above it.
    QString pending_;
    std::unique_ptr<ports::Drives> ownDrive_;
    std::unique_ptr<ports::Printer> ownPrinter_;
    ports::Drives* driveA_;
    ports::Printer* printer_;

    QLabel* Label4;
    QProgressBar* ProgressBar1;
    QLineEdit* DBEAnio;
    QLineEdit* DBEAnticipo;
    QPlainTextEdit* Memo1;
    QComboBox* DriveComboBox1;
    QTreeView* DirectoryListBox1;
    QFileSystemModel* model_;
    QPushButton* BitBtn3;
    QPushButton* BComenzar;
    QPushButton* BVolver;
};

} // namespace declarations::ui
