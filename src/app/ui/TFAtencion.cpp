// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/TFAtencion.h"

#include "common/ui/BoundText.h"
#include "common/ui/ScreenParts.h"
#include "store/TDModulo.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

TFAtencion::TFAtencion(QWidget* parent) : QDialog(parent) {
    common::fixedDialog(*this, QStringLiteral("TFAtencion"), QStringLiteral("VREL - Atención"));

    auto* messages = new QVBoxLayout;
    // Each call builds the message widget named after its notice and keys it in panels_, so
    // showNotice and panel() find it by notice; every widget also goes into the shared vertical
    // layout in the order of these calls.
    auto add = [&](ports::Notice which, std::initializer_list<const char*> lines) {
        QWidget* memo =
            common::messageLines(QString::fromLatin1(ports::noticeName(which)), lines, this);
        messages->addWidget(memo);
        panels_[which] = memo;
    };
    using ports::Notice;
    add(Notice::MCuit_Invalido, {"", "Número de C.U.I.T. Inválido.", "", "Verifique Por Favor."});
    add(Notice::MContribuyente_Repetido,
        {"", "Ya Existe en la Base de Datos el Contribuyente con ",
         "el mismo Tipo y Número de Documento", "", "Por Favor Verifique los Datos Ingresados."});
    add(Notice::MPadron_NoEliminar,
        {"", "No es Posible Eliminar al Siguiente ", "Contribuyente sin Antes Borrar todas sus ",
         "Operaciones de la Base de Datos."});
    add(Notice::MParte_Repetida,
        {"", "No es Posible Incorporar Nuevamente", "", "a este Integrante como Parte"});
    add(Notice::MDeclaracion_Repetida,
        {"", "La Declaración Jurada Mensual que Desea ",
         "Incorporar ya se Encuentra en la Base de Datos.", "", "Verifique Por Favor."});
    add(Notice::MElimDeclaracion,
        {"", "No es Posible Eliminar la Declaración", "sin Antes Borrar todas sus ",
         "Operaciones de la Base de Datos."});
    add(Notice::MMontoCuentaSuperior,
        {"", "El Monto ingresado no debe ser superior", "", "al Total Retenido."});
    add(Notice::MDiscoFull, {"", "El Diskette no se encuentra en", "", "condiciones de almacenar",
                             "", "la información solicitada."});

    GBPadron = new QGroupBox(this);
    GBPadron->setObjectName(QStringLiteral("GBPadron"));
    auto* party = new QFormLayout(GBPadron);
    // The field names are the column names of the table that bind attaches later; until then the
    // fields have no table to read from.
    for (const auto& [label, field] : {std::pair{"Razón Social :", "Razon_social"},
                                       std::pair{"C.U.I.T./D.N.I. :", "Cuit_doc"}}) {
        auto* text = new common::BoundText(QString::fromLatin1(field), GBPadron);
        text->setMinimumWidth(320);
        party->addRow(QString::fromUtf8(label), text);
        partyFields_.push_back(text);
    }
    messages->addWidget(GBPadron);

    // The button ends exec with Accepted, but showNotice ignores the result: a notice has only
    // this one answer.
    aceptar_ = common::closingButton(*this, QStringLiteral("BitBtn1"), QStringLiteral("&Aceptar"),
                                     QStringLiteral("Acepta Información"), QDialog::Accepted);
    aceptar_->setDefault(true);
    common::warningLayout(*this, messages, {aceptar_});
    // Everything starts hidden, so that an exec shows only what showNotice chose.
    hideAllPanels();
}

// Both party fields read TRetenidos; showNotice refreshes them each time the group is shown, so
// they follow that table's current row at the time of the notice.
void TFAtencion::bind(store::TDModulo& dm) {
    for (common::BoundText* f : partyFields_)
        f->bind(*dm.TRetenidos);
}

void TFAtencion::hideAllPanels() {
    for (const auto& [which, panel] : panels_)
        panel->hide();
    GBPadron->hide();
}

void TFAtencion::showNotice(ports::Notice which) {
    // Every panel is hidden between uses; hiding them again costs nothing and keeps a caller
    // that went wrong from showing two messages at once.
    hideAllPanels();
    // at() throws std::out_of_range for a notice that has no panel, before anything is shown.
    std::vector<QWidget*> shown{panels_.at(which)};
    // Only the refused deletion of a party names that party, so only this notice adds the group,
    // with its fields read again first.
    if (which == ports::Notice::MPadron_NoEliminar) {
        for (common::BoundText* f : partyFields_)
            f->refresh();
        shown.push_back(GBPadron);
    }
    // Built before anything is shown, its lifetime spans the exec below, and the shown widgets are
    // hidden again when the call ends.
    const common::HideAfter hide(shown);
    for (QWidget* w : shown)
        w->show();
    exec();
}

void TFAtencion::showEvent(QShowEvent* event) {
    // Each time the screen appears, the default button is enabled and takes the focus, so Enter
    // answers the notice at once.
    aceptar_->setEnabled(true);
    aceptar_->setFocus();
    QDialog::showEvent(event);
}

} // namespace app
