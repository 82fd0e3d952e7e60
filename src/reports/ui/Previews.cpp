#include "reports/ui/Previews.h"

#include "reports/TQRDetActividades.h"
#include "reports/ui/QtReportPrinter.h"
#include "store/EngineError.h"
#include "store/TDModulo.h"

#include <QApplication>

namespace reports {

void previewActividades(store::TDModulo& dm, QWidget* parent) {
    try {
        TQRDetActividades report(*dm.TActividades);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Document document;
        try {
            document = report.layout(dm.clock().today());
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        QtReportPrinter(dm, parent).preview(document);
    } catch (const store::EngineError& e) {
        dm.dialogs().error(e.message());
    }
}

} // namespace reports
