// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/ui/TFReparacion.h"

#include "common/ui/BusyCursor.h"
#include "common/ui/ReportedAction.h"
#include "common/ui/ScreenControls.h"
#include "common/ui/ScreenParts.h"
#include "maintenance/Repair.h"
#include "maintenance/ui/ProgressParts.h"
#include "ports/Dialogs.h"
#include "store/TDModulo.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace maintenance::ui {

namespace {

using common::BusyCursor;

} // namespace

// The four memos share one group and only one of them is visible at a time, through showMemo. The
// results list stays hidden until a run adds lines to it.
TFReparacion::TFReparacion(store::TDModulo& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    common::fixedDialog(*this, QStringLiteral("TFReparacion"),
                        QStringLiteral("Reparación de Tablas"));
    BitBtn1 = common::makeButton(this, "BitBtn1", QStringLiteral("&Reparar"),
                                 QStringLiteral("Comienzo de Proceso de Reparación"));
    // The "&Volver" button ends the dialog with QDialog::Rejected, so leaving the screen runs no
    // repair.
    BitBtn2 = common::closingButton(*this, QStringLiteral("BitBtn2"), QStringLiteral("&Volver"),
                                    QStringLiteral("Pantalla Anterior"), QDialog::Rejected);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    Memo1 = common::messageLines(QStringLiteral("Memo1"), {"Herramienta de Reparación"}, this);
    Memo2 = common::messageLines(
        QStringLiteral("Memo2"),
        {"Aguarde un Instante se está", "Reparando la Base de Datos ....."}, this);
    Memo3 = common::messageLines(QStringLiteral("Memo3"),
                                 {"La Reparación se ha completado con exito."}, this);
    Memo4 = common::messageLines(QStringLiteral("Memo4"),
                                 {"No se ha podido Reparar la totalidad de la ", "Base de Datos.",
                                  "Contactese con V.R.E.L. o Receptoría", "mas cercana."},
                                 this);
    auto* messages = new QGroupBox(this);
    messages->setObjectName(QStringLiteral("Panel1"));
    auto* memos = new QVBoxLayout(messages);
    for (QWidget* memo : {Memo1, Memo2, Memo3, Memo4})
        memos->addWidget(memo, 0, Qt::AlignCenter);
    messages->setMinimumHeight(110);

    LBResultados = new QListWidget(this);
    LBResultados->setObjectName(QStringLiteral("LBResultados"));
    LBResultados->setFocusPolicy(Qt::NoFocus);
    // Every table's line in view at once.
    LBResultados->setMinimumSize(560, LBResultados->fontMetrics().lineSpacing() *
                                          (maintenance::repairOrder().size() + 1));
    // It is shown only after a run, and only when that run added at least one line.
    LBResultados->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(messages);
    ProgressBar1 = addProgressGroup(*layout, this, QStringLiteral("  Progreso de la Reparación  "));
    layout->addWidget(LBResultados);
    addCentredButtons(*layout, {BitBtn1, BitBtn2});
    // With a fixed-size constraint the window follows the layout's size hint, so it grows when the
    // results list appears and shrinks when memos hide.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFReparacion::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when the window is
    // restored. Only a programmatic show resets the screen, so returning to the window keeps the
    // last results.
    if (!event->spontaneous()) FormActivate();
}

// Every memo other than the given one is hidden; passing a widget that is not one of the four
// hides them all.
void TFReparacion::showMemo(QWidget* memo) {
    for (QWidget* m : {Memo1, Memo2, Memo3, Memo4})
        m->setVisible(m == memo);
}

void TFReparacion::FormActivate() {
    BitBtn1->setEnabled(true);
    showMemo(Memo1);
    // An empty range (0 to 0) would show Qt's busy animation: the bar stays empty instead.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    LBResultados->clear();
    LBResultados->hide();
}

// Repairs each table in repairOrder, one per step of the bar. With 5 tables the bar runs from 0 to
// 5 and rises before each table. If 4 of the 5 come back repaired, 4 != 5 and Memo4 is shown.
void TFReparacion::BitBtn1Click() {
    const QStringList& tables = maintenance::repairOrder();
    int repaired = 0;
    {
        const BusyCursor busy;
        showMemo(Memo2);
        ProgressBar1->setRange(0, static_cast<int>(tables.size()));
        ProgressBar1->setValue(0);
        LBResultados->clear();
        // If an exception leaves the loop early, the tables not reached are not counted in
        // repaired, so the run ends on Memo4.
        common::runReported(dm_.dialogs(), [&] {
            const QString dir = dm_.databaseDirectory();
            // Leftovers are removed once per run, before the first table.
            maintenance::removeRepairLeftovers(dir);
            for (const QString& table : tables) {
                ProgressBar1->setValue(ProgressBar1->value() + 1);
                // The loop runs without returning to the event loop, so the bar is repainted here
                // or it would not update until the run ends.
                ProgressBar1->repaint();
                const maintenance::TableRepair r = maintenance::repairTable(dir, table);
                // An unreadable structure is reported for that table, but the loop goes on to the
                // next one.
                if (r.structureUnreadable)
                    dm_.dialogs().error(QStringLiteral("Error Filling table structure"));
                LBResultados->addItem(r.summary());
                repaired += r.repaired ? 1 : 0;
            }
        });
        ProgressBar1->setValue(0);
        Memo2->hide();
        // Only FormActivate enables the button again, so a second run needs the screen shown anew.
        BitBtn1->setEnabled(false);
    }
    LBResultados->setVisible(LBResultados->count() > 0);
    // With an empty repair order, 0 equals 0 and the success memo is shown.
    showMemo(repaired == tables.size() ? Memo3 : Memo4);
}

} // namespace maintenance::ui
