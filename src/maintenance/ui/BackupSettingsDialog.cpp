// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/ui/BackupSettingsDialog.h"

#include "common/ui/ScreenControls.h"
#include "maintenance/Backup.h"
#include "maintenance/BackupHistory.h"
#include "maintenance/ui/BackupFileDialogs.h"
#include "ports/Dialogs.h"
#include "store/EngineConfig.h"
#include "store/EngineError.h"
#include "store/TDModulo.h"

#include <QDir>
#include <QFileInfo>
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

// Builds the key used to compare two folders. canonicalFilePath resolves links and "..", but it is
// empty for a path that does not exist. In that case the cleaned absolute path is used, so
// "/mnt/x/" gives "/mnt/x".
QString sameFolderKey(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// The text the clerk saves is kept apart from the one shown, which may say the place is away.
constexpr int kConfiguredRole = Qt::UserRole;

} // namespace

// chooseFolder_ starts as chooseBackupFolder, and setFolderChooser can replace it. Nothing is read
// from the config here: load() runs on each non-spontaneous show.
BackupSettingsDialog::BackupSettingsDialog(store::TDModulo& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), places_(new QListWidget(this)), days_(new QSpinBox(this)),
      chooseFolder_(chooseBackupFolder) {
    setObjectName(QStringLiteral("BackupSettingsDialog"));
    setWindowTitle(QStringLiteral("Configuración de Respaldo"));
    auto* group = new QGroupBox(
        QStringLiteral(" Lugares de Respaldo (además de la carpeta Respaldo de la base) "), this);
    // The list is created with the dialog as parent and then moved into the group that lays it
    // out.
    places_->setParent(group);
    places_->setObjectName(QStringLiteral("ListaLugares"));
    // A long network path keeps its start and its last folder in sight.
    places_->setTextElideMode(Qt::ElideMiddle);
    places_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    // A saved value outside 1 to 365 is clamped by the spin box when load() sets it.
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
    // The folder chooser opens on /media when that folder exists, and in the home folder
    // otherwise.
    connect(add, &QPushButton::clicked, this, [this] {
        // Sticks and network folders are mounted under /media on the office's desktops.
        const QString start = QFileInfo(QStringLiteral("/media")).isDir() ? QStringLiteral("/media")
                                                                          : QDir::homePath();
        const QString folder = chooseFolder_(this, start);
        // An empty answer means the clerk cancelled, so nothing is added.
        if (!folder.isEmpty()) addPlace(folder);
    });
    connect(remove_, &QPushButton::clicked, this, &BackupSettingsDialog::removeSelectedPlace);
    // currentRow is -1 when no row is current, for example after clear(). That keeps "Quitar"
    // disabled whenever there is nothing to remove.
    connect(places_, &QListWidget::currentRowChanged, this,
            [this](int row) { remove_->setEnabled(row >= 0); });
    connect(ok, &QPushButton::clicked, this, &BackupSettingsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void BackupSettingsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example on restoring a minimised window.
    // Skipping them keeps unsaved edits; only a show from the program reloads the saved settings.
    if (!event->spontaneous()) load();
}

// Rebuilds the list from the config and trims each stored entry. No row is current afterwards, so
// "Quitar" starts disabled.
void BackupSettingsDialog::load() {
    places_->clear();
    for (const QString& place : dm_.config().backupPlaces())
        addItem(place.trimmed());
    days_->setValue(dm_.config().backupDueDays());
    remove_->setEnabled(false);
}

// Folders on the removable drive are stored relative to it. Example: with drive "/media/usb", the
// folder "/media/usb/copias/" cleans to "/media/usb/copias" and becomes "A:\copias". The drive
// itself becomes "A:\".
bool BackupSettingsDialog::addPlace(const QString& folder) {
    const QString drive = QDir::cleanPath(dm_.config().removableMediaDir());
    const QString clean = QDir::cleanPath(folder);
    QString shown = QDir::toNativeSeparators(clean);
    // Requiring a '/' after the drive prefix stops "/media/usb2" from counting as inside
    // "/media/usb".
    if (clean == drive || clean.startsWith(drive + u'/'))
        shown = QStringLiteral("A:\\") + QDir::toNativeSeparators(clean.mid(drive.size() + 1));
    // The database's own folder and its "Respaldo" are on the disk a backup elsewhere is
    // meant to survive; "Respaldo" gets every copy anyway.
    QString databaseDir;
    // If the database folder cannot be found, the engine error is swallowed, the check below is
    // skipped and the place is accepted.
    try {
        databaseDir = dm_.databaseDirectory();
    } catch (const store::EngineError&) {
    }
    if (!databaseDir.isEmpty()) {
        // Both sides go through sameFolderKey, so a link or a ".." path to the database folder or
        // its default backup folder is still refused.
        const QString key = sameFolderKey(resolvePlace(shown, drive));
        if (key == sameFolderKey(databaseDir) ||
            key == sameFolderKey(defaultBackupDirectory(databaseDir))) {
            dm_.dialogs().message(
                QStringLiteral(" Atención"),
                QStringLiteral("La carpeta %1 es la de la base de datos o su carpeta Respaldo, "
                               "que ya recibe cada copia.\rElija un lugar fuera de este disco: "
                               "un pendrive, una carpeta de red o la unidad A:.")
                    .arg(QDir::toNativeSeparators(clean)),
                ports::Dialogs::Buttons::Ok);
            // Returning false adds nothing and leaves the current row as it was.
            return false;
        }
    }
    // Duplicates are matched on the exact stored text. An existing entry is only selected, and the
    // call still returns true.
    for (int i = 0; i < places_->count(); ++i)
        if (places_->item(i)->data(kConfiguredRole).toString() == shown) {
            places_->setCurrentRow(i);
            return true;
        }
    // The new row becomes current, which enables "Quitar".
    places_->setCurrentItem(addItem(shown));
    return true;
}

// Shows one stored place. configuredPlace resolves its text against the removable drive, and the
// tooltip shows the real path. A place that is absent stays in the list, greyed and marked, but
// its stored text in kConfiguredRole is unchanged.
QListWidgetItem* BackupSettingsDialog::addItem(const QString& configured) {
    const BackupPlace place = configuredPlace(configured, dm_.config().removableMediaDir());
    auto* item = new QListWidgetItem(configured, places_);
    item->setData(kConfiguredRole, configured);
    item->setToolTip(QDir::toNativeSeparators(place.path));
    if (!isPlaceThere(place)) {
        // Kept all the same: a pendrive is plugged in only some days.
        item->setText(configured + QStringLiteral("   (no disponible ahora)"));
        // The disabled text colour of the list's own palette greys the row without disabling it,
        // so it can still be selected and removed.
        item->setForeground(places_->palette().brush(QPalette::Disabled, QPalette::Text));
        item->setToolTip(QStringLiteral("No disponible ahora: al respaldar se informará "
                                        "\"Unidad no disponible\" y los demás lugares se "
                                        "escriben igual.\n") +
                         QDir::toNativeSeparators(place.path));
    }
    return item;
}

void BackupSettingsDialog::removeSelectedPlace() {
    // takeItem(-1) returns null and deleting null does nothing, so a click with no current row is
    // harmless.
    delete places_->takeItem(places_->currentRow());
}

// Saves the stored texts, not the shown ones, so "(no disponible ahora)" never reaches the file. A
// new EngineConfig on the module's config file does the write. On an engine error the clerk sees
// its message and the dialog stays open.
void BackupSettingsDialog::accept() {
    QStringList places;
    for (int i = 0; i < places_->count(); ++i)
        places << places_->item(i)->data(kConfiguredRole).toString();
    try {
        store::EngineConfig(dm_.config().file()).setBackupSettings(places, days_->value());
    } catch (const store::EngineError& e) {
        dm_.dialogs().message(QStringLiteral(" Atención"), e.message(),
                              ports::Dialogs::Buttons::Ok);
        return;
    }
    // Reached only after the write succeeded.
    QDialog::accept();
}

} // namespace maintenance::ui
