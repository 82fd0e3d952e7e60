// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/ui/BackupFileDialogs.h"

#include "common/ui/SpanishFileDialog.h"

#include <QDir>
#include <QFileDialog>

namespace maintenance::ui {

using common::dressInSpanish;

// Returns the one folder picked, or an empty string when the clerk cancels. Unlike
// chooseBackupArchive, the path keeps Qt's forward slashes.
QString chooseBackupFolder(QWidget* parent, const QString& startDir) {
    QFileDialog dialog(parent, QStringLiteral("Lugar de Respaldo"), startDir);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dressInSpanish(dialog, QStringLiteral("&Elegir"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Carpeta:"));
    // Checking selectedFiles() for emptiness keeps first() from being called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

QString chooseBackupArchive(QWidget* parent, const QString& startDir) {
    // The filter lists only zip files whose names start with "KORVANDB-". ExistingFile refuses a
    // typed name that does not exist. The default suffix adds ".zip" to a name typed without one.
    QFileDialog dialog(parent, QStringLiteral("Abrir"), startDir,
                       QStringLiteral("TRAMVEL DB (KORVANDB-*.zip)"));
    dialog.setDefaultSuffix(QStringLiteral("zip"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dressInSpanish(dialog, QStringLiteral("&Abrir"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Archivo:"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // Native separators make the path read like the rest of the screen. TFRecuperar_Backup shows
    // this path in Edit1 and turns it back with fromNativeSeparators before restoring.
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

} // namespace maintenance::ui
