// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/ui/TFPartesOperacion.h"

#include "common/ui/EnterAsTab.h"
#include "common/ui/ReportedAction.h"
#include "common/ui/ScreenControls.h"
#include "operations/ui/LookupSelector.h"
#include "store/TDModulo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace operations::ui {

namespace {

// One read-only row of the party box: its label, the object name of its editor and the column it
// shows.
struct Shown {
    const char* caption;
    const char* name;
    const char* field;
};
// The rows under the name selector, in screen order. Each becomes a disabled line edit that
// showParty refreshes from the scratch party row.
const Shown kShown[] = {{"Cuit/Doc. :", "DBEdit1", "Cuit_Doc"},
                        {"Domicilio :", "DBEdit2", "Domicilio"},
                        {"Código Postal :", "DBEdit3", "Cod_post_look"},
                        {"Provincia :", "DBEdit4", "Provincia_look"},
                        {"Localidad :", "DBEdit5", "Localidad_look"}};

const char* const kHint = "Pantalla del Padron de Retenidos";

} // namespace

// padron_ is kept by reference, so the register dialog must outlive this one.
TFPartesOperacion::TFPartesOperacion(store::TDModulo& dm, QDialog& padron, QWidget* parent)
    : QDialog(parent), dm_(dm), padron_(padron) {
    setObjectName(QStringLiteral("TFPartesOperacion"));
    setWindowTitle(QStringLiteral("Partes Intervinientes"));
    setModal(true);

    auto* datos = new QGroupBox(QStringLiteral(" Datos de la Parte  "), this);
    datos->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(datos);
    // The selector stores Retenido_id and displays Razon_social. It is the only editable control,
    // and the other data of the party follow from the choice made in it.
    DBLookupComboBox1 = new LookupSelector("DBLookupComboBox1", QStringLiteral("Retenido_id"),
                                           QStringLiteral("Razon_social"), datos);
    DBLookupComboBox1->setMinimumWidth(380);
    common::addLabelledRow(*grid, datos, "Razón Social :", DBLookupComboBox1);
    for (const Shown& s : kShown) {
        QLineEdit* text = fields_.add(datos, s.name, s.field);
        text->setEnabled(false);
        common::addLabelledRow(*grid, datos, s.caption, text);
    }

    const QString hint = QString::fromLatin1(kHint);
    BBPadron = common::makeButton(this, "BBPadron", QStringLiteral("&Aceptar"), hint);
    BitBtn1 = common::makeButton(this, "BitBtn1", QStringLiteral("&Cancelar"), hint);
    BitBtn2 = common::makeButton(this, "BitBtn2", QStringLiteral("&Padrón Retenidos"), hint);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    buttons->addWidget(BBPadron);
    buttons->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(datos);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    common::EnterAsTab::install(*this);

    // QComboBox::activated is emitted only for the user's own choice, so changing the selection
    // from code does not edit the row.
    connect(DBLookupComboBox1, &QComboBox::activated, this, [this] { DBLookupComboBox1Click(); });
    connect(BBPadron, &QPushButton::clicked, this, [this] { BBPadronClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void TFPartesOperacion::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormActivate();
}

void TFPartesOperacion::showParty() {
    store::Table& parties = *dm_.TIntervinientes_temp;
    // showParty only reads. The selector follows the row's Retenido_id, and the line edits show
    // the row's other columns.
    DBLookupComboBox1->showKey(parties.field(QStringLiteral("Retenido_id")).value());
    fields_.refresh(parties);
}

void TFPartesOperacion::FormActivate() {
    common::runReported(dm_.dialogs(), [this] {
        // The register is reloaded on every activation, so parties added through "&Padrón
        // Retenidos" appear in the list after that screen closes.
        DBLookupComboBox1->reload(*dm_.TRetenidos, true);
        showParty();
    });
    DBLookupComboBox1->setFocus();
}

void TFPartesOperacion::DBLookupComboBox1Click() {
    store::Table& parties = *dm_.TIntervinientes_temp;
    common::runReported(dm_.dialogs(), [&] {
        // edit is called only when the row is not already being edited, so a row being inserted
        // stays an insert and receives the key.
        if (!parties.isEditing()) parties.edit();
        parties.field(QStringLiteral("Retenido_id")).setValue(DBLookupComboBox1->chosenKey());
    });
    // The display is refreshed even when runReported reported a failure, so the screen shows what
    // the row actually holds.
    showParty();
}

void TFPartesOperacion::BBPadronClick() {
    store::Table& parties = *dm_.TIntervinientes_temp;
    const bool posted = common::runReported(dm_.dialogs(), [&] {
        // The row is posted only when it has pending changes; flush runs in both cases. accept
        // follows only when the whole step completed, so a refused post keeps the dialog open.
        if (parties.isEditing()) parties.post();
        parties.flush();
    });
    if (posted) accept();
}

void TFPartesOperacion::BitBtn2Click() {
    // exec blocks until the register screen closes. FormActivate then reloads the selector and
    // shows the current row again.
    padron_.exec();
    FormActivate();
}

} // namespace operations::ui
