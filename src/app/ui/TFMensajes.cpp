// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/TFMensajes.h"

#include "common/ui/BoundText.h"
#include "common/ui/ScreenParts.h"
#include "store/TDModulo.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

namespace {

// One row of the read-only fields: a label and one or more fields side by side.
void addRow(QGridLayout& grid, QWidget* owner, const char* label,
            std::initializer_list<const char*> fields, std::vector<common::BoundText*>& out) {
    // Each call appends a row below the rows already in the grid, so rows appear in the order of
    // the calls.
    const int row = grid.rowCount();
    grid.addWidget(new QLabel(QString::fromUtf8(label), owner), row, 0);
    int column = 1;
    for (const char* name : fields) {
        auto* text = new common::BoundText(QString::fromLatin1(name), owner);
        // A single field is wide and several share the width: "Mes" gets two fields of 120 each,
        // "Año" one of 260.
        text->setMinimumWidth(fields.size() > 1 ? 120 : 260);
        // Column 0 holds the label, and the fields follow from column 1 rightwards.
        grid.addWidget(text, row, column++);
        out.push_back(text);
    }
}

} // namespace

TFMensajes::TFMensajes(QWidget* parent) : QDialog(parent) {
    common::fixedDialog(*this, QStringLiteral("TFMensajes"), QStringLiteral("VREL - Atención"));

    using ports::Confirmation;
    {
        Panel& p = addPanel(Confirmation::Panel2, {"", "Se Procederá a Eliminar al Siguiente ", "",
                                                   "Contribuyente del Padrón de Retenidos.", ""});
        // The group box and its QGridLayout are the ones addPanel created inside this frame, which
        // is what makes the static_cast hold.
        auto& grid = *static_cast<QGridLayout*>(p.frame->findChild<QGroupBox*>()->layout());
        addRow(grid, p.frame, "Razón Social :", {"Razon_social"}, p.fields);
        addRow(grid, p.frame, "C.U.I.T./D.N.I. :", {"Cuit_doc"}, p.fields);
    }
    {
        Panel& p = addPanel(Confirmation::Panel4,
                            {"", "Se Procederá a Eliminar el Siguiente ", "", "Anticipo", ""});
        auto& grid = *static_cast<QGridLayout*>(p.frame->findChild<QGroupBox*>()->layout());
        addRow(grid, p.frame, "Año", {"Anio"}, p.fields);
        // The two month fields sit side by side in columns 1 and 2.
        addRow(grid, p.frame, "Mes", {"Anticipo", "Mes_look"}, p.fields);
        addRow(grid, p.frame, "Rectificativa", {"Rectificativa"}, p.fields);
    }
    {
        Panel& p = addPanel(Confirmation::Panel5, {"", "Se Procederá a Eliminar la Siguiente ", "",
                                                   "Parte Interviniente", ""});
        auto& grid = *static_cast<QGridLayout*>(p.frame->findChild<QGroupBox*>()->layout());
        addRow(grid, p.frame, "Razón Social", {"Razon_social"}, p.fields);
        addRow(grid, p.frame, "Tipo Documento:", {"tipo_doc_look"}, p.fields);
        addRow(grid, p.frame, "N° Documento :", {"Cuit_doc"}, p.fields);
    }

    auto* panels = new QVBoxLayout;
    // The panels enter the layout in the map's key order, not in the order they were built; only
    // one is ever visible, so the order does not show.
    for (const auto& [which, p] : panels_)
        panels->addWidget(p.frame);
    // "&Aceptar" ends exec with Accepted and "&Cancelar" with Rejected. askConfirmation turns only
    // Accepted into true, so closing the window counts as a refusal too.
    common::warningLayout(
        *this, panels,
        {common::closingButton(*this, QStringLiteral("BitBtn1"), QStringLiteral("&Aceptar"),
                               QStringLiteral("Confirma Operación"), QDialog::Accepted),
         common::closingButton(*this, QStringLiteral("BitBtn2"), QStringLiteral("&Cancelar"),
                               QStringLiteral("Cancela Operación"), QDialog::Rejected)});
    // All panels start hidden; askConfirmation shows exactly one per call.
    hideAllPanels();
}

TFMensajes::Panel& TFMensajes::addPanel(ports::Confirmation which,
                                        std::initializer_list<const char*> lines) {
    // operator[] creates the entry. The reference stays valid while later panels are added,
    // because std::map never moves its elements.
    Panel& p = panels_[which];
    p.frame = new QFrame(this);
    p.frame->setObjectName(QString::fromLatin1(ports::confirmationName(which)));
    p.frame->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(p.frame);
    layout->addWidget(common::messageLines(QStringLiteral("Memo"), lines, p.frame));
    auto* group = new QGroupBox(p.frame);
    // The grid gets the group as its parent, so the group owns it; the constructor finds it again
    // through group->layout().
    new QGridLayout(group);
    layout->addWidget(group);
    return p;
}

// Binding only attaches each panel's fields to its table; askConfirmation refreshes them, so each
// panel shows its table's row at the moment of asking.
void TFMensajes::bind(store::TDModulo& dm) {
    // Panel5 asks before a party is removed from the operation being entered, whose parties
    // live in the scratch table: its row is the one to show.
    const std::pair<ports::Confirmation, store::Table*> tables[] = {
        {ports::Confirmation::Panel2, dm.TRetenidos.get()},
        {ports::Confirmation::Panel4, dm.TDecl_juradas.get()},
        {ports::Confirmation::Panel5, dm.TIntervinientes_temp.get()}};
    // at() throws if one of the three panels was never built by the constructor.
    for (const auto& [which, table] : tables)
        for (common::BoundText* f : panels_.at(which).fields)
            f->bind(*table);
}

void TFMensajes::hideAllPanels() {
    for (const auto& [which, p] : panels_)
        p.frame->hide();
}

bool TFMensajes::askConfirmation(ports::Confirmation which) {
    // Hiding every panel first ensures that only the asked panel is visible during this exec.
    hideAllPanels();
    Panel& p = panels_.at(which);
    for (common::BoundText* f : p.fields)
        f->refresh();
    // Its lifetime covers the exec, so the frame is hidden again on every way out of this call,
    // whichever button is pressed.
    const common::HideAfter hide({p.frame});
    p.frame->show();
    return exec() == QDialog::Accepted;
}

} // namespace app
