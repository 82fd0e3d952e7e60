// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/ui/QtDialogs.h"

#include <QDialog>

#include <map>

class QGroupBox;
class QPushButton;

namespace store {
class TDModulo;
}

namespace common {
class BoundText;
}

namespace app {

// The notice screen: why something was refused, one message panel at a time.
class TFAtencion : public QDialog, public common::NoticeScreen {
    Q_OBJECT
public:
    explicit TFAtencion(QWidget* parent = nullptr);
    // The party group shows the current withheld party once the data module exists.
    void bind(store::TDModulo& dm);

    // Shows the one panel (with the party group for MPadron_NoEliminar), waits for
    // "&Aceptar", and hides the panel again.
    void showNotice(ports::Notice which) override;
    QWidget& panel(ports::Notice which) const { return *panels_.at(which); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void hideAllPanels();

    std::map<ports::Notice, QWidget*> panels_;
    QGroupBox* GBPadron;
    std::vector<common::BoundText*> partyFields_;
    QPushButton* aceptar_;
};

} // namespace app
