// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/ui/QtReportPrinter.h"

#include "reports/engine/Document.h"
#include "reports/engine/Output.h"
#include "reports/ui/PreviewWindow.h"
#include "store/EngineError.h"
#include "store/TDModulo.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QProgressDialog>

namespace reports {

namespace {

struct Saved {
    QString title;
    QString path;
};

// "<title>" se guardó como PDF en:\r<path>, or for several copies their titles and their paths,
// one a line.
QString savedText(const std::vector<Saved>& saved) {
    QStringList titles, paths;
    for (const Saved& s : saved) {
        titles << QStringLiteral("\"%1\"").arg(s.title);
        paths << QDir::toNativeSeparators(s.path);
    }
    // `saved` must not be empty. For three copies A, B and C this gives: "A", "B" y "C" se
    // guardaron como PDF en, followed by the three paths, one per line.
    const QString last = titles.takeLast();
    if (titles.isEmpty())
        return QStringLiteral("%1 se guardó como PDF en:\r%2").arg(last, paths.first());
    return QStringLiteral("%1 y %2 se guardaron como PDF en:\r%3")
        .arg(titles.join(QStringLiteral(", ")), last, paths.join(QLatin1Char('\r')));
}

} // namespace

QtReportPrinter::QtReportPrinter(store::TDModulo& dm, QWidget* parent, Devices devices)
    : dm_(dm), parent_(parent), devices_(devices) {}

QPrinterInfo QtReportPrinter::device() const {
    // Unless the devices are the system's, this returns a null printer, and every print is saved
    // as PDF instead.
    if (devices_ != Devices::System) return {};
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // The first installed printer is used when there is no default; the result is null when there
    // is none at all.
    if (info.isNull() && !QPrinterInfo::availablePrinters().isEmpty())
        info = QPrinterInfo::availablePrinters().first();
    return info;
}

bool QtReportPrinter::print(const Document& document) {
    return printCopies(std::span<const Document>(&document, 1));
}

// Each copy is tried on its own, and only the copies that fail, or all of them without a printer,
// are saved as PDF. The result is true when every copy was printed or saved.
bool QtReportPrinter::printCopies(std::span<const Document> copies) {
    const QPrinterInfo info = device();
    std::vector<const Document*> unprinted;
    for (const Document& copy : copies)
        if (info.isNull() || !printOn(info, copy)) unprinted.push_back(&copy);
    if (unprinted.empty()) return true;
    return saveInstead(
        unprinted,
        info.isNull()
            ? QStringLiteral("No hay una impresora instalada.")
            : QStringLiteral("No se pudo imprimir en la impresora %1.").arg(info.printerName()));
}

bool QtReportPrinter::printOn(const QPrinterInfo& info, const Document& document) {
    QPrinter printer(info, QPrinter::HighResolution);
    setUpPrinter(printer, document);
    const int pages = static_cast<int>(document.pages.size());
    // An empty cancel text gives the progress dialog no Cancel button.
    QProgressDialog progress(QStringLiteral("Imprimiendo %1...").arg(document.title), QString(), 0,
                             pages, parent_);
    progress.setObjectName(QStringLiteral("ProgresoImpresion"));
    progress.setWindowTitle(QStringLiteral("Imprimiendo"));
    progress.setMinimumDuration(0);
    progress.setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool printed = printPages(printer, document, [&progress](int done) {
        progress.setValue(done);
        // Input events are excluded, so the dialog repaints while the user cannot act during
        // printing.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    QApplication::restoreOverrideCursor();
    progress.close();
    return printed;
}

// The copies saved before one that cannot be are named in the error, so the user knows what
// did come out.
bool QtReportPrinter::saveInstead(const std::vector<const Document*>& copies,
                                  const QString& reason) {
    std::vector<Saved> saved;
    // Saving stops at the first copy that fails.
    for (const Document* copy : copies) {
        try {
            saved.push_back(
                {copy->title, saveInFolder(*copy, printsFolder(dm_.databaseDirectory()))});
        } catch (const store::EngineError& e) {
            const QString before = saved.empty() ? QString() : QLatin1Char('\r') + savedText(saved);
            const QString text =
                reason + before +
                QStringLiteral("\r\"%1\" no se pudo guardar: %2").arg(copy->title, e.message());
            tell([this, text] { dm_.dialogs().error(text); });
            return false;
        }
    }
    const QString text = reason + QLatin1Char('\r') + savedText(saved);
    tell([this, text] {
        dm_.dialogs().message(QStringLiteral("Atención"), text, ports::Dialogs::Buttons::Ok);
    });
    return true;
}

// While messages are held they are queued rather than shown.
void QtReportPrinter::tell(std::function<void()> message) {
    if (holds_ > 0)
        held_.push_back(std::move(message));
    else
        message();
}

void QtReportPrinter::holdMessages() {
    ++holds_;
}

void QtReportPrinter::releaseMessages() {
    // Holds nest, so only the outermost release shows the queue; a release without a hold does
    // nothing.
    if (holds_ == 0 || --holds_ > 0) return;
    std::vector<std::function<void()>> waiting;
    // The queue is swapped out first, so a message that itself calls tell while running does not
    // change the vector being iterated.
    waiting.swap(held_);
    for (const auto& message : waiting) {
        try {
            message();
        } catch (...) { // a message that cannot be shown must not hide the failure that unwinds
        }
    }
}

void QtReportPrinter::preview(const Document& document) {
    // The window keeps its own copy of the document and uses this printer for its Print button;
    // exec blocks until the window closes.
    PreviewWindow window(document, *this, dm_.dialogs(), parent_);
    window.exec();
}

} // namespace reports
