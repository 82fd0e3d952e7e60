// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/SpanishFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSplitter>
#include <QUrl>

namespace common {

void dressInSpanish(QFileDialog& dialog, const QString& accept) {
    // The label texts, the sidebar and the splitter looked up below exist only in Qt's own dialog,
    // so this option is set first.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::List);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Buscar en:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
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

QString chooseCsvFile(QWidget* parent, const QString& title, const QString& suggestedName) {
    QFileDialog dialog(parent, title, QDir::home().filePath(suggestedName),
                       QStringLiteral("Planillas CSV (*.csv);;Todos los archivos (*)"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix is saved with .csv added.
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dressInSpanish(dialog, QStringLiteral("&Guardar"));
    // Set after dressInSpanish, which would otherwise overwrite it with its own caption.
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Guardar en:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nombre del archivo:"));
    // An empty string both on cancel and when nothing was chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

} // namespace common
