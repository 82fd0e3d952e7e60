#pragma once

class QWidget;

namespace store {
class TDModulo;
}

namespace reports {

// Shows the activities report over TActividades as it stands, in the modal preview window;
// returns when the user closes it. A failure is told through the data module's dialogs.
void previewActividades(store::TDModulo& dm, QWidget* parent);

} // namespace reports
