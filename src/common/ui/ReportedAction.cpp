// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/ReportedAction.h"

#include "ports/Dialogs.h"
#include "store/EngineError.h"

#include <exception>

namespace common {

// Any exception the action throws is caught below; only a normal return of the action reaches
// true.
bool runReported(ports::Dialogs& dialogs, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const store::Abort&) {
    } catch (const store::EngineError& e) {
        dialogs.error(e.message());
    } catch (const std::exception& e) {
        dialogs.error(QStringLiteral("Error inesperado: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        dialogs.error(QStringLiteral("Error inesperado."));
    }
    // Reached after every caught failure, a silent Abort included, so callers can tell an action
    // that did not finish.
    return false;
}

} // namespace common
