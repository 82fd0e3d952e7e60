// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace ports {
class Printer;
}
namespace store {
class TDModulo;
}

namespace reports {

// Shows the activities report over TActividades as it stands, in the modal preview window;
// returns when the user closes it. A failure is told through the data module's dialogs.
void previewActividades(store::TDModulo& dm, QWidget* parent);

// The operations of the current declaration of TDecl_juradas, read again, in the preview of
// `printer`.
void previewDeclaredOperations(store::TDModulo& dm, ports::Printer& printer);

// The current agent's operations not yet declared, the annulled ones or the others, in the
// preview: what "&Informe Impreso" of the operations register shows.
void previewPendingOperations(store::TDModulo& dm, bool annulled, QWidget* parent);
void previewPendingOperations(store::TDModulo& dm, bool annulled, ports::Printer& printer);

} // namespace reports
