// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/ui/TFRecuperar_Backup.h"

#include "common/ui/ScreenControls.h"
#include "store/TDModulo.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace maintenance::ui {

namespace {

QString chooseBackup(QWidget* parent, const QString& startDir) {
    QFileDialog dialog(parent, QStringLiteral("Abrir"), startDir,
                       QStringLiteral("TRAMVEL DB (KORVANDB-*.zip)"));
    dialog.setDefaultSuffix(QStringLiteral("zip"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

} // namespace

TFRecuperar_Backup::TFRecuperar_Backup(store::TDModulo& dm, shell::MenuView& menu, QWidget* parent)
    : QDialog(parent), dm_(dm), menu_(menu), rules_(dm, dm.dialogs()),
      Edit1(common::makeEdit(this, "Edit1", 255)), progress_(new QProgressBar(this)),
      chooseFile_(chooseBackup) {
    setObjectName(QStringLiteral("TFRecuperar_Backup"));
    setWindowTitle(QStringLiteral("Recuperación de la Copia de Respaldo"));
    auto* group = new QGroupBox(QStringLiteral("  Selección del Archivo a Recuperar  "), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    Edit1->setParent(group);
    BitBtn2 = common::makeButton(group, "BitBtn2", QStringLiteral("&Abrir"),
                                 QStringLiteral("Selección del Archivo a Importar"));
    auto* byDefault = common::makeButton(group, "BitBtn4", QStringLiteral("Directorio por Defecto"),
                                         QStringLiteral("Se Posiciona en Directorio por Defecto"));
    auto* groupButtons = new QHBoxLayout;
    groupButtons->addWidget(BitBtn2);
    groupButtons->addWidget(byDefault);
    groupButtons->addStretch();
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(Edit1);
    groupLayout->addLayout(groupButtons);
    BitBtn1 = common::makeButton(this, "BitBtn1", QStringLiteral("&Recuperar Base de Datos"),
                                 QStringLiteral("Recuparar Base de Datos de Archivo de Respaldo"));
    auto* back = common::makeButton(this, "BitBtn3", QStringLiteral("&Volver"),
                                    QStringLiteral("Pantalla Anterior"));
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(progress_);
    layout->addLayout(buttons);
    resize(520, 200);
    connect(BitBtn2, &QPushButton::clicked, this, &TFRecuperar_Backup::BitBtn2Click);
    connect(byDefault, &QPushButton::clicked, this, &TFRecuperar_Backup::BitBtn4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFRecuperar_Backup::BitBtn1Click);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
}

void TFRecuperar_Backup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TFRecuperar_Backup::FormActivate() {
    databaseDir_ = dm_.databaseDirectory();
    QDir().mkpath(defaultBackupDirectory(databaseDir_));
    BitBtn1->setEnabled(false);
    Edit1->clear();
    BitBtn2->setFocus();
    // An empty bar: a range of 0 to 0 would show Qt's busy animation.
    progress_->setRange(0, 1);
    progress_->setValue(0);
}

void TFRecuperar_Backup::BitBtn2Click() {
    const QString chosen = chooseFile_(this, defaultBackupDirectory(databaseDir_));
    if (chosen.isEmpty()) return;
    Edit1->setText(chosen);
    BitBtn1->setEnabled(true);
}

void TFRecuperar_Backup::BitBtn4Click() {
    BitBtn1->setEnabled(false);
    Edit1->clear();
}

void TFRecuperar_Backup::BitBtn1Click() {
    const RestoreRules::Outcome outcome = rules_.restore(
        QDir::fromNativeSeparators(Edit1->text()), QDateTime::currentDateTime(),
        [this](int done, int total) {
            progress_->setRange(0, total);
            progress_->setValue(done);
            // The window keeps painting while the archive is checked and extracted.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        [](bool busy) {
            if (busy)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            else
                QApplication::restoreOverrideCursor();
        });
    if (outcome == RestoreRules::Outcome::NoFile) BitBtn2->setFocus();
    if (outcome == RestoreRules::Outcome::Restored) BitBtn1->setEnabled(false);
}

void TFRecuperar_Backup::done(int result) {
    rules_.afterClose(menu_);
    QDialog::done(result);
}

} // namespace maintenance::ui
