#include "reports/ui/QtReportPrinter.h"

#include "reports/engine/Document.h"
#include "reports/engine/Output.h"
#include "reports/ui/PreviewWindow.h"
#include "store/EngineError.h"
#include "store/TDModulo.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>

namespace reports {

QtReportPrinter::QtReportPrinter(store::TDModulo& dm, QWidget* parent, Devices devices)
    : dm_(dm), parent_(parent), devices_(devices) {}

bool QtReportPrinter::print(const Document& document) {
    QPrinterInfo info;
    if (devices_ == Devices::System) {
        info = QPrinterInfo::defaultPrinter();
        if (info.isNull() && !QPrinterInfo::availablePrinters().isEmpty())
            info = QPrinterInfo::availablePrinters().first();
    }
    if (info.isNull())
        return saveInstead(document, QStringLiteral("No hay una impresora instalada."));

    QPrinter printer(info, QPrinter::HighResolution);
    setUpPrinter(printer, document);
    const int pages = static_cast<int>(document.pages.size());
    QProgressDialog progress(QStringLiteral("Imprimiendo %1...").arg(document.title), QString(), 0,
                             pages, parent_);
    progress.setObjectName(QStringLiteral("ProgresoImpresion"));
    progress.setWindowTitle(QStringLiteral("Imprimiendo"));
    progress.setMinimumDuration(0);
    progress.setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool printed = printPages(printer, document, [&progress](int done) {
        progress.setValue(done);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    QApplication::restoreOverrideCursor();
    progress.close();
    if (printed) return true;
    return saveInstead(
        document,
        QStringLiteral("No se pudo imprimir en la impresora %1.").arg(info.printerName()));
}

bool QtReportPrinter::saveInstead(const Document& document, const QString& reason) {
    try {
        const QString path = saveInFolder(document, printsFolder(dm_.databaseDirectory()));
        dm_.dialogs().message(QStringLiteral("Atención"),
                              reason + QStringLiteral("\r\"%1\" se guardó como PDF en:\r%2")
                                           .arg(document.title, QDir::toNativeSeparators(path)),
                              ports::Dialogs::Buttons::Ok);
        return true;
    } catch (const store::EngineError& e) {
        dm_.dialogs().error(
            reason +
            QStringLiteral("\r\"%1\" no se pudo guardar: %2").arg(document.title, e.message()));
        return false;
    }
}

void QtReportPrinter::preview(const Document& document) {
    PreviewWindow window(document, *this, dm_.dialogs(), parent_);
    window.exec();
}

} // namespace reports
