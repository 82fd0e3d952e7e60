// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/ui/Previews.h"

#include "reports/TQRDetActividades.h"
#include "reports/TQRDetSoloOperaciones.h"
#include "reports/TQRDetSoloOperacionesNULL.h"
#include "reports/ui/QtReportPrinter.h"
#include "store/EngineError.h"
#include "store/TDModulo.h"

#include <QApplication>

namespace reports {

namespace {

// The busy cursor while the pages are laid out, put back however that ends.
struct BusyCursor {
    // The destructor runs on unwinding too, so an exception while laying out still restores the
    // cursor.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Lays the report out and previews it; engine errors are told to the user.
template <class MakeDocument>
void previewReport(store::TDModulo& dm, ports::Printer& printer, MakeDocument&& make) {
    try {
        Document document;
        {
            const BusyCursor busy;
            document = make();
        }
        printer.preview(document);
    } catch (const store::EngineError& e) {
        dm.dialogs().error(e.message());
    }
}

} // namespace

void previewActividades(store::TDModulo& dm, QWidget* parent) {
    // The printer lives only for this call, which is enough because its preview runs a modal
    // window to completion.
    QtReportPrinter printer(dm, parent);
    previewReport(dm, printer, [&dm] {
        TQRDetActividades report(*dm.TActividades);
        return report.layout(dm.clock().today());
    });
}

void previewDeclaredOperations(store::TDModulo& dm, ports::Printer& printer) {
    previewReport(dm, printer, [&dm] {
        // The data is opened before the report is built over it.
        openDeclaredOperations(dm);
        TQRDetSoloOperaciones report(dm);
        return report.layout(dm.clock().today());
    });
}

void previewPendingOperations(store::TDModulo& dm, bool annulled, QWidget* parent) {
    QtReportPrinter printer(dm, parent);
    previewPendingOperations(dm, annulled, printer);
}

void previewPendingOperations(store::TDModulo& dm, bool annulled, ports::Printer& printer) {
    previewReport(dm, printer, [&dm, annulled] {
        openPendingOperations(dm, annulled);
        TQRDetSoloOperacionesNULL report(dm);
        return report.layout(dm.clock().today());
    });
}

} // namespace reports
