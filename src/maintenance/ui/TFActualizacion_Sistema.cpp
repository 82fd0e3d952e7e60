// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/ui/TFActualizacion_Sistema.h"

#include "common/ui/ReportedAction.h"
#include "common/ui/ScreenControls.h"
#include "common/ui/ScreenParts.h"
#include "maintenance/ArchiveError.h"
#include "maintenance/Update.h"
#include "maintenance/ui/ProgressParts.h"
#include "store/TDModulo.h"

#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace maintenance::ui {

// Creates the buttons and the progress group, then lays them out. No update kind is read here: the
// caption that names it is set before each showing.
TFActualizacion_Sistema::TFActualizacion_Sistema(store::TDModulo& dm, QWidget* parent)
    : QDialog(parent), dm_(dm) {
    common::fixedDialog(*this, QStringLiteral("TFActualizacion_Sistema"),
                        QStringLiteral("Actualizaciones del Sistema"));
    BitBtn1 = common::makeButton(this, "BitBtn1", QStringLiteral("&Comenzar Actualización"),
                                 QStringLiteral("Comenzar con la Actualización"));
    BitBtn2 = common::closingButton(*this, QStringLiteral("BitBtn2"), QStringLiteral("&Volver"),
                                    QStringLiteral("Pantalla Anterior"), QDialog::Rejected);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    auto* layout = new QVBoxLayout(this);
    ProgressBar1 =
        addProgressGroup(*layout, this, QStringLiteral("  Estado de la Actualización  "));
    addCentredButtons(*layout, {BitBtn1, BitBtn2});
    // With a fixed size constraint the window follows the layout's size hint. Widening the group
    // in changeEvent therefore widens the window.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // A synthetic title-change event applies the width rule to the caption already set, now that
    // ProgressBar1 exists.
    QEvent titled(QEvent::WindowTitleChange);
    changeEvent(&titled);
}

void TFActualizacion_Sistema::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Title changes can arrive while ProgressBar1 is still null, before the constructor has built
    // the group. Those are ignored.
    if (event->type() != QEvent::WindowTitleChange || !ProgressBar1) return;
    const QMargins m = layout()->contentsMargins();
    // The group's minimum is the caption's width minus the layout's left and right margins. The
    // window is then at least as wide as its caption text.
    ProgressBar1->parentWidget()->setMinimumWidth(common::captionWidth(windowTitle()) - m.left() -
                                                  m.right());
}

void TFActualizacion_Sistema::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows made by the program reset the bar. A restore from minimised keeps the progress
    // shown.
    if (!event->spontaneous()) FormActivate();
}

void TFActualizacion_Sistema::FormActivate() {
    const UpdateKind* kind = updateKindOfCaption(windowTitle());
    // The range is the kind's file count. With no kind found in the caption it is 0 to 1, an empty
    // bar rather than the busy animation that 0 to 0 gives.
    ProgressBar1->setRange(0, kind ? kind->fileCount() : 1);
    ProgressBar1->setValue(0);
}

void TFActualizacion_Sistema::BitBtn1Click() {
    const UpdateKind* kind = updateKindOfCaption(windowTitle());
    if (!kind) return; // shown without a kind: nothing to update
    common::runReported(dm_.dialogs(), [&] {
        UpdateHooks hooks;
        hooks.closeAll = [this] { dm_.closeAll(); };
        hooks.openAll = [this] { dm_.openAll(); };
        // Only the done count is used, since the range was set from the same kind in FormActivate.
        // repaint() draws at once because no event loop runs during the copy.
        hooks.progress = [this](int done, int) {
            ProgressBar1->setValue(done);
            ProgressBar1->repaint();
        };
        try {
            // Archive errors are handled here. Any other error leaves the block and is reported by
            // runReported.
            runUpdate(*kind, dm_.databaseDirectory(), dm_.dialogs(), hooks);
        } catch (const ArchiveError& e) {
            // Nothing could be staged: the tables are as they were and open again.
            dm_.dialogs().error(e.message());
            // openAll undoes the closeAll that the update hooks performed.
            dm_.openAll();
        }
    });
}

} // namespace maintenance::ui
