// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/ui/BackupFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSplitter>
#include <QUrl>

namespace maintenance::ui {

namespace {

void dressInSpanish(QFileDialog& dialog, const QString& accept) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::List);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Buscar en:"));
    dialog.setLabelText(QFileDialog::Accept, accept);
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("&Cancelar"));
    // Sticks and network folders are mounted under /media on the office's desktops.
    QList<QUrl> places{QUrl::fromLocalFile(QDir::homePath())};
    for (const QString& dir : {QStringLiteral("/media"), QStringLiteral("/mnt")})
        if (QFileInfo(dir).isDir()) places << QUrl::fromLocalFile(dir);
    places << QUrl::fromLocalFile(QDir::rootPath());
    dialog.setSidebarUrls(places);
    dialog.resize(640, 420);
    // Wide enough for "media" and a home folder's name.
    if (auto* split = dialog.findChild<QSplitter*>(QStringLiteral("splitter")))
        split->setSizes({150, 490});
}

} // namespace

QString chooseBackupFolder(QWidget* parent, const QString& startDir) {
    QFileDialog dialog(parent, QStringLiteral("Lugar de Respaldo"), startDir);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dressInSpanish(dialog, QStringLiteral("&Elegir"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Carpeta:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

QString chooseBackupArchive(QWidget* parent, const QString& startDir) {
    QFileDialog dialog(parent, QStringLiteral("Abrir"), startDir,
                       QStringLiteral("TRAMVEL DB (KORVANDB-*.zip)"));
    dialog.setDefaultSuffix(QStringLiteral("zip"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dressInSpanish(dialog, QStringLiteral("&Abrir"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Archivo:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

} // namespace maintenance::ui
