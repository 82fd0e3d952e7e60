// SPDX-License-Identifier: GPL-3.0-or-later
#include "declarations/ui/TFAlta_Declaraciones_Juradas.h"

#include "common/ui/EnterAsTab.h"
#include "common/ui/FieldLinks.h"
#include "common/ui/ReportedAction.h"
#include "common/ui/ScreenControls.h"
#include "declarations/DeclarationRules.h"
#include "store/Formats.h"
#include "store/TDModulo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace declarations::ui {

// Builds the dialog's controls and ties only the year combo to the "Anio" field of TDecl_juradas
// through FieldLinks. The month combo is not linked, because it shows the month's name while the
// row stores its number, so monthChosen writes that number itself.
TFAlta_Declaraciones_Juradas::TFAlta_Declaraciones_Juradas(store::TDModulo& dm, QWidget* parent)
    : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("TFAlta_Declaraciones_Juradas"));
    setWindowTitle(QStringLiteral("VREL - Declaracioes Mensuales "));
    setModal(true);

    auto* group = new QGroupBox(QString::fromUtf8("  Datos de la Declaración  "), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(group);
    DBCBAnio = new QComboBox(group);
    DBCBAnio->setObjectName(QStringLiteral("DBCBAnio"));
    // Being editable, the combo also accepts a typed year outside the listed kFirstYear to 2040
    // range.
    DBCBAnio->setEditable(true);
    for (int year = kFirstYear; year <= 2040; ++year)
        DBCBAnio->addItem(QString::number(year));
    DBLookupComboBox1 = new QComboBox(group);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBEdit1 = common::makeEdit(group, "DBEdit1", 30);
    // The total is computed from the pending operations and never typed, and NoFocus keeps focus
    // from stopping on it.
    DBEdit1->setReadOnly(true);
    DBEdit1->setFocusPolicy(Qt::NoFocus);
    common::addLabelledRow(*grid, group, "Año : ", DBCBAnio);
    common::addLabelledRow(*grid, group, "Anticipo - Mes : ", DBLookupComboBox1);
    common::addLabelledRow(*grid, group, "Total a Declarar :", DBEdit1);

    BitBtn2 = common::makeButton(this, "BitBtn2", QStringLiteral("&Aceptar"), QString());
    BitBtn1 = common::makeButton(this, "BitBtn1", QStringLiteral("&Cancelar"), QString());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    links_ = new common::FieldLinks(*dm_.TDecl_juradas, dm_.dialogs(), this);
    links_->addCombo(*DBCBAnio, QStringLiteral("Anio"));
    connect(DBLookupComboBox1, &QComboBox::activated, this,
            &TFAlta_Declaraciones_Juradas::monthChosen);
    connect(BitBtn2, &QPushButton::clicked, this, &TFAlta_Declaraciones_Juradas::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    common::EnterAsTab::install(*this);
}

void TFAlta_Declaraciones_Juradas::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, so the totals and controls are reloaded only when the program itself shows the
    // dialog.
    if (!event->spontaneous()) FormActivate();
}

void TFAlta_Declaraciones_Juradas::FormActivate() {
    common::runReported(dm_.dialogs(), [this] {
        // The totals are refreshed before QTotales is read, so the field shows the withheld total
        // of the operations pending right now.
        DeclarationRules::of(dm_).refreshTotals();
        DBEdit1->setText(store::formats::formatFloat(
            QStringLiteral("$ ##,###,###,##0.00"),
            dm_.statements.QTotales.value(QStringLiteral("total_I_Retenido")).asFloat()));
        // The month list is rebuilt on every showing, with "Mes" as the text and "Nro_mes" as the
        // item data, so findData can match the number stored in "Anticipo". For example, an
        // "Anticipo" of 3 selects the item whose data is 3.
        DBLookupComboBox1->clear();
        store::Table& months = *dm_.TMeses;
        for (months.first(); !months.eof(); months.next())
            DBLookupComboBox1->addItem(
                months.field(QStringLiteral("Mes")).asText(),
                static_cast<int>(months.field(QStringLiteral("Nro_mes")).asInt()));
        const store::Field& anticipo = dm_.TDecl_juradas->field(QStringLiteral("Anticipo"));
        // A null "Anticipo", or a number that no item carries, leaves the combo with no selection
        // (index -1).
        DBLookupComboBox1->setCurrentIndex(
            anticipo.isNull() ? -1
                              : DBLookupComboBox1->findData(static_cast<int>(anticipo.asInt())));
        links_->refresh();
    });
    // Focus is set outside runReported, so it moves even when loading reported an error.
    DBCBAnio->setFocus();
}

// activated fires only on a choice made by the user, not on the setCurrentIndex in FormActivate,
// so only the user writes the month into the row.
void TFAlta_Declaraciones_Juradas::monthChosen(int index) {
    store::Table& t = *dm_.TDecl_juradas;
    // Once a rule dropped the row there is nothing left to write the month into.
    if (t.state() != store::Table::State::Insert) return;
    common::runReported(dm_.dialogs(), [&] {
        t.field(QStringLiteral("Anticipo")).setValue(DBLookupComboBox1->itemData(index).toInt());
    });
}

void TFAlta_Declaraciones_Juradas::BitBtn2Click() {
    // The link is committed first, so a year typed but not yet committed reaches the row before
    // the rules check it.
    links_->commit();
    // acceptDialog reports through `closes` whether a rule already dropped the row. If it throws,
    // both flags stay false and the dialog stays open with focus on the year.
    bool closes = false;
    bool accepted = false;
    common::runReported(dm_.dialogs(),
                        [&] { accepted = DeclarationRules::of(dm_).acceptDialog(closes); });
    if (accepted)
        accept();
    else if (closes)
        reject();
    else
        DBCBAnio->setFocus();
}

} // namespace declarations::ui
