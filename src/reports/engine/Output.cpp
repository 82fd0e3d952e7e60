// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/engine/Output.h"

#include "reports/engine/Paint.h"
#include "store/EngineError.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

namespace reports {

namespace {

// The title as a file name: characters that file systems refuse become "-".
QString fileStem(const QString& title) {
    // Blanks are trimmed first, so a title of only blanks gets the default name "Documento"; each
    // refused character becomes one "-", keeping the length.
    QString stem = title.trimmed();
    for (QChar& c : stem)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 32) c = u'-';
    return stem.isEmpty() ? QStringLiteral("Documento") : stem;
}

} // namespace

QString printsFolder(const QString& databaseDirectory) {
    return QDir(databaseDirectory).filePath(QStringLiteral("impresiones"));
}

QString saveInFolder(const Document& document, const QString& folder) {
    if (!QDir().mkpath(folder))
        throw store::EngineError(QStringLiteral("No se pudo crear la carpeta %1.").arg(folder));
    const QString stem = fileStem(document.title);
    QString path = QDir(folder).filePath(stem + QStringLiteral(".pdf"));
    // Counts up from 2 until a name is free: with "Recibo.pdf" taken the next is "Recibo (2).pdf",
    // then "Recibo (3).pdf".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1 (%2).pdf").arg(stem).arg(n));
    writePdf(document, path);
    return path;
}

void setUpPrinter(QPrinter& printer, const Document& document) {
    printer.setDocName(document.title);
    printer.setCopyCount(1);
    // The whole paper with zero margins puts the painter's origin at the paper's corner, as the
    // Document's millimetres from the top-left expect.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), document.orientation,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

bool printPages(QPrinter& printer, const Document& document,
                const std::function<void(int)>& pageDone) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // Device pixels per millimetre, which paintPage multiplies every coordinate by: a 600 dpi
    // printer gives 600 / 25.4, about 23.6.
    const double pxPerMm = printer.resolution() / 25.4;
    for (std::size_t i = 0; i < document.pages.size(); ++i) {
        // Each page after the first needs a new sheet; when the printer refuses one, false is
        // returned at once and the remaining pages are not painted.
        if (i > 0 && !printer.newPage()) return false;
        paintPage(painter, document.pages[i], pxPerMm);
        if (pageDone) pageDone(static_cast<int>(i) + 1);
    }
    return painter.end();
}

} // namespace reports
