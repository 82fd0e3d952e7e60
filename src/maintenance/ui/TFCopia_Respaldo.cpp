// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/ui/TFCopia_Respaldo.h"

#include "common/ui/DrivePicker.h"
#include "common/ui/ScreenControls.h"
#include "maintenance/BackupRules.h"
#include "maintenance/ui/BackupSettingsDialog.h"
#include "ports/Clock.h"
#include "ports/Dialogs.h"
#include "store/TDModulo.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace maintenance::ui {

// The drive picker starts on the removable media folder from the config. The settings dialog is
// created once and run modally by its button; its own showEvent reloads the saved settings each
// time.
TFCopia_Respaldo::TFCopia_Respaldo(store::TDModulo& dm, const ports::Clock& clock, QWidget* parent)
    : QDialog(parent), dm_(dm), clock_(clock),
      picker_(new common::DrivePicker(dm.config().removableMediaDir(), this)),
      progress_(new QProgressBar(this)) {
    setObjectName(QStringLiteral("TFCopia_Respaldo"));
    setWindowTitle(QStringLiteral("Copia de Respaldo"));
    auto* group = new QGroupBox(QStringLiteral(" Destino del Respaldo   "), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    auto* byDefault =
        common::makeButton(group, "BitBtn3", QStringLiteral("Directorio por Defecto"), QString());
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(picker_);
    groupLayout->addWidget(progress_);
    groupLayout->addWidget(byDefault, 0, Qt::AlignRight);
    auto* generate = common::makeButton(this, "BitBtn1", QStringLiteral("&Generar Respaldo"),
                                        QStringLiteral("Efectua el Respaldo de la Base de Datos"));
    auto* back = common::makeButton(this, "BitBtn2", QStringLiteral("&Volver"),
                                    QStringLiteral("Pantalla Anterior"));
    auto* settings = common::makeButton(
        this, "BConfiguracion", QStringLiteral("&Configuración de Respaldo"),
        QStringLiteral("Lugares donde se guarda cada copia y días entre copias"));
    settings_ = new BackupSettingsDialog(dm, this);
    connect(settings, &QPushButton::clicked, settings_, &QDialog::exec);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(settings);
    buttons->addStretch();
    buttons->addWidget(generate);
    buttons->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(460, 420);
    connect(byDefault, &QPushButton::clicked, this, &TFCopia_Respaldo::BitBtn3Click);
    connect(generate, &QPushButton::clicked, this, &TFCopia_Respaldo::BitBtn1Click);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
}

void TFCopia_Respaldo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every show, including a restore from minimised, runs FormActivate. This resets the
    // destination to the default folder.
    FormActivate();
}

void TFCopia_Respaldo::FormActivate() {
    // The database folder is read again on each show. mkpath also succeeds when the backup folder
    // already exists, so the picker can always select it.
    databaseDir_ = dm_.databaseDirectory();
    QDir().mkpath(defaultBackupDirectory(databaseDir_));
    BitBtn3Click();
    // An empty bar: a range of 0 to 0 would show Qt's busy animation.
    progress_->setRange(0, 1);
    progress_->setValue(0);
}

// Points the picker back at the database's default backup folder, dropping any other choice.
void TFCopia_Respaldo::BitBtn3Click() {
    picker_->selectDirectory(defaultBackupDirectory(databaseDir_));
}

void TFCopia_Respaldo::BitBtn1Click() {
    const QString destination = picker_->directory();
    // An empty directory from the picker stops the backup with a message; nothing is written.
    if (destination.isEmpty()) {
        dm_.dialogs().message(QStringLiteral(" Atención"),
                              QStringLiteral("No hay un disquete en la unidad A:.\r\r") +
                                  QString::fromUtf8(kTransactionFailed),
                              ports::Dialogs::Buttons::Ok);
        return;
    }
    // The bar counts the database's files, the unit that runBackup's progress hook reports in
    // done.
    const int files = static_cast<int>(databaseFileSet(databaseDir_).size());
    progress_->setRange(0, files);
    progress_->setValue(0);
    // The wait cursor is pushed once here. The last hook passed to runBackup pops it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // lastArchive_ keeps whatever path runBackup returns.
    lastArchive_ = runBackup(
        dm_, dm_.dialogs(), clock_.today(), destination,
        [this](int done, int) {
            // The total passed to the hook is ignored; the range was set above.
            progress_->setValue(done);
            // The window keeps painting while the archive is written.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        [] { QApplication::restoreOverrideCursor(); });
}

} // namespace maintenance::ui
