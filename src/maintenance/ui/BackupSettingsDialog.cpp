// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/ui/BackupSettingsDialog.h"

#include "common/ui/ScreenControls.h"
#include "ports/Dialogs.h"
#include "store/EngineConfig.h"
#include "store/EngineError.h"
#include "store/TDModulo.h"

#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace maintenance::ui {

namespace {

QString chooseFolder(QWidget* parent, const QString& startDir) {
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Lugar de Respaldo"), startDir);
}

} // namespace

BackupSettingsDialog::BackupSettingsDialog(store::TDModulo& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), places_(new QListWidget(this)), days_(new QSpinBox(this)),
      chooseFolder_(chooseFolder) {
    setObjectName(QStringLiteral("BackupSettingsDialog"));
    setWindowTitle(QStringLiteral("Configuración de Respaldo"));
    auto* group = new QGroupBox(
        QStringLiteral(" Lugares de Respaldo (además de la carpeta Respaldo de la base) "), this);
    places_->setParent(group);
    places_->setObjectName(QStringLiteral("ListaLugares"));
    auto* add = common::makeButton(group, "BAgregar", QStringLiteral("A&gregar..."),
                                   QStringLiteral("Agrega una carpeta: un pendrive, una carpeta "
                                                  "de red o la unidad A:"));
    remove_ = common::makeButton(group, "BQuitar", QStringLiteral("&Quitar"),
                                 QStringLiteral("Quita el lugar seleccionado"));
    auto* note = new QLabel(QStringLiteral("Un lugar que no esté presente al respaldar se informa "
                                           "como \"Unidad no disponible\"; los demás se escriben "
                                           "igual."),
                            group);
    note->setWordWrap(true);
    auto* placeButtons = new QVBoxLayout;
    placeButtons->addWidget(add);
    placeButtons->addWidget(remove_);
    placeButtons->addStretch();
    auto* placeRow = new QHBoxLayout;
    placeRow->addWidget(places_);
    placeRow->addLayout(placeButtons);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(placeRow);
    groupLayout->addWidget(note);

    days_->setObjectName(QStringLiteral("DiasRespaldo"));
    days_->setRange(1, 365);
    auto* daysLabel =
        new QLabel(QStringLiteral("Recordar la Copia de Respaldo cuando tenga más de"), this);
    auto* daysRow = new QHBoxLayout;
    daysRow->addWidget(daysLabel);
    daysRow->addWidget(days_);
    daysRow->addWidget(new QLabel(QStringLiteral("días"), this));
    daysRow->addStretch();

    auto* ok = common::makeButton(this, "BAceptar", QStringLiteral("&Aceptar"),
                                  QStringLiteral("Guarda la configuración"));
    auto* cancel = common::makeButton(this, "BCancelar", QStringLiteral("&Cancelar"),
                                      QStringLiteral("Sale sin guardar"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(daysRow);
    layout->addLayout(buttons);
    resize(560, 340);
    connect(add, &QPushButton::clicked, this, [this] {
        const QString folder = chooseFolder_(this, QDir::homePath());
        if (!folder.isEmpty()) addPlace(folder);
    });
    connect(remove_, &QPushButton::clicked, this, &BackupSettingsDialog::removeSelectedPlace);
    connect(places_, &QListWidget::currentRowChanged, this,
            [this](int row) { remove_->setEnabled(row >= 0); });
    connect(ok, &QPushButton::clicked, this, &BackupSettingsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void BackupSettingsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) load();
}

void BackupSettingsDialog::load() {
    places_->clear();
    for (const QString& place : dm_.config().backupPlaces())
        places_->addItem(place.trimmed());
    days_->setValue(dm_.config().backupDueDays());
    remove_->setEnabled(false);
}

void BackupSettingsDialog::addPlace(const QString& folder) {
    const QString drive = QDir::cleanPath(dm_.config().removableMediaDir());
    const QString clean = QDir::cleanPath(folder);
    QString shown = QDir::toNativeSeparators(clean);
    if (clean == drive || clean.startsWith(drive + u'/'))
        shown = QStringLiteral("A:\\") + QDir::toNativeSeparators(clean.mid(drive.size() + 1));
    if (places_->findItems(shown, Qt::MatchExactly).isEmpty()) places_->addItem(shown);
}

void BackupSettingsDialog::removeSelectedPlace() {
    delete places_->takeItem(places_->currentRow());
}

void BackupSettingsDialog::accept() {
    QStringList places;
    for (int i = 0; i < places_->count(); ++i)
        places << places_->item(i)->text();
    try {
        store::EngineConfig(dm_.config().file()).setBackupSettings(places, days_->value());
    } catch (const store::EngineError& e) {
        dm_.dialogs().message(QStringLiteral(" Atención"), e.message(),
                              ports::Dialogs::Buttons::Ok);
        return;
    }
    QDialog::accept();
}

} // namespace maintenance::ui
