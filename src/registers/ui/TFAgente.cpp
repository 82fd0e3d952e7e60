// SPDX-License-Identifier: GPL-3.0-or-later
#include "registers/ui/TFAgente.h"

#include "common/ui/EnterAsTab.h"
#include "common/ui/FieldLinks.h"
#include "common/ui/ReportedAction.h"
#include "common/ui/ScreenControls.h"
#include "common/ui/ScreenParts.h"
#include "common/ui/Windows1252Validator.h"
#include "registers/ui/PickLists.h"
#include "store/Query.h"
#include "store/TDModulo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <array>

namespace registers::ui {

namespace {

// The fiscal and the commercial address are laid out alike: street, locality, province and
// postal code, a labelled row each. `names` are the objectNames of the group and of those four.
QGroupBox* makeAddressGroup(QWidget* parent, const QString& title,
                            const std::array<const char*, 5>& names, QLineEdit*& street,
                            QComboBox*& locality, QComboBox*& province, QLineEdit*& postalCode) {
    // The widgets are children of the group and reach the caller through the reference parameters;
    // names[0] names the group and names[1] to names[4] name the street, locality, province and
    // postal code in that order.
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(QLatin1String(names[0]));
    street = common::makeUpperCaseEdit(group, names[1], 60);
    locality = common::makePickList(group, names[2], localidades());
    province = common::makePickList(group, names[3], provincias());
    postalCode = common::makePostalCodeEdit(group, names[4]);
    auto* grid = new QGridLayout(group);
    common::addLabelledRow(*grid, group, "Domicilio : ", street);
    common::addLabelledRow(*grid, group, "Localidad : ", locality);
    common::addLabelledRow(*grid, group, "Provincia : ", province);
    common::addLabelledRow(*grid, group, "Código Postal : ", postalCode);
    return group;
}

} // namespace

// rules_ is the rule set of dm, installed by RegisterRules::of on first use and shared with
// anything else that asks for it.
TFAgente::TFAgente(store::TDModulo& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), rules_(RegisterRules::of(dm)) {
    setObjectName(QStringLiteral("TFAgente"));
    setWindowTitle(QStringLiteral("VREL - Agente de Recaudación e Información"));
    setModal(true);

    auto* agente = new QGroupBox(QStringLiteral("  Datos del Agente  "), this);
    agente->setObjectName(QStringLiteral("GroupBox1"));
    DBERazonAgente = common::makeUpperCaseEdit(agente, "DBERazonAgente", 80);
    DBERazonAgente->setMinimumWidth(380);
    // The CUIT edit holds 11 characters behind an eleven-digit mask; the check-digit test lives in
    // RegisterRules.
    DBECuitAgente = common::makeEdit(agente, "DBECuitAgente", 11);
    common::applyMask(*DBECuitAgente, QStringLiteral("99999999999;0;_"));
    // The kind of agent is not bound through links_: loadActivities fills the list with
    // descriptions carrying the codes as item data, and showActivity and activityChosen move the
    // code between the list and Codigo_actividad.
    DBLookupComboBox1 = new QComboBox(agente);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    // The screen keeps its size whatever the kinds of agent are called (the main window is
    // sized to hold it); a long one shows whole in the open list.
    DBLookupComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    DBLookupComboBox1->setMinimumContentsLength(30);
    auto* agenteGrid = new QGridLayout(agente);
    common::addLabelledRow(*agenteGrid, agente, "Apellido y Nombre:", DBERazonAgente);
    common::addLabelledRow(*agenteGrid, agente, "C.U.I.T. :", DBECuitAgente);
    common::addLabelledRow(*agenteGrid, agente, "Sujeto/Actividad :", DBLookupComboBox1);

    auto* domicilios = new QGroupBox(QStringLiteral("  Domicilios  "), this);
    domicilios->setObjectName(QStringLiteral("GroupBox2"));
    QGroupBox* fiscal =
        makeAddressGroup(domicilios, QStringLiteral("  Fiscal  "),
                         {"GroupBox3", "DBEdit5", "DBComboBox2", "DBComboBox3", "DBEdit6"}, DBEdit5,
                         DBComboBox2, DBComboBox3, DBEdit6);
    QGroupBox* comercial =
        makeAddressGroup(domicilios, QStringLiteral("  Comercial  "),
                         {"GroupBox4", "DBEdit7", "DBComboBox4", "DBComboBox5", "DBEdit8"}, DBEdit7,
                         DBComboBox4, DBComboBox5, DBEdit8);

    auto* domiciliosLayout = new QHBoxLayout(domicilios);
    domiciliosLayout->addWidget(fiscal);
    domiciliosLayout->addWidget(comercial);

    BitBtn1 = common::makeButton(this, "BitBtn1", QStringLiteral("&Guardar"),
                                 QStringLiteral("Almacena los Datos del Agente"));
    BitBtn2 = common::makeButton(this, "BitBtn2", QStringLiteral("&Cancelar"),
                                 QStringLiteral("Vuelve a la Pantalla Anterior"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(agente);
    layout->addWidget(domicilios);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The tab chain follows the screen: the agent's data, then the fiscal and the commercial
    // address, then the two buttons; each call links one control to the next.
    QWidget* order[] = {DBERazonAgente, DBECuitAgente, DBLookupComboBox1, DBEdit5,
                        DBComboBox2,    DBComboBox3,   DBEdit6,           DBEdit7,
                        DBComboBox4,    DBComboBox5,   DBEdit8,           BitBtn1,
                        BitBtn2};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // links_ binds each control to a TAgentes column by name; refresh shows the row and commit
    // writes pending edits into it.
    links_ = new common::FieldLinks(*dm.TAgentes, dm.dialogs(), this);
    links_->addEdit(*DBERazonAgente, QStringLiteral("Razon_social"));
    links_->addEdit(*DBECuitAgente, QStringLiteral("Cuit"));
    links_->addEdit(*DBEdit5, QStringLiteral("Domicilio_fiscal"));
    links_->addCombo(*DBComboBox2, QStringLiteral("Localidad_fiscal"));
    links_->addCombo(*DBComboBox3, QStringLiteral("Provincia_fiscal"));
    links_->addEdit(*DBEdit6, QStringLiteral("Cp_fiscal"));
    links_->addEdit(*DBEdit7, QStringLiteral("Domicilio_comercial"));
    links_->addCombo(*DBComboBox4, QStringLiteral("Localidad_comercial"));
    links_->addCombo(*DBComboBox5, QStringLiteral("Provincia_comercial"));
    links_->addEdit(*DBEdit8, QStringLiteral("Cp_comercial"));
    // Only the free-text edits and the pick lists get the Windows-1252 restriction; the CUIT and
    // the postal code edits are left out.
    for (QLineEdit* e : {DBERazonAgente, DBEdit5, DBEdit7})
        common::keepToWindows1252(*e, dm.dialogs());
    for (QComboBox* c : {DBComboBox2, DBComboBox3, DBComboBox4, DBComboBox5})
        common::keepToWindows1252(*c, dm.dialogs());

    // activated is emitted only on a choice by the user, not on the setCurrentIndex calls of
    // showActivity, so showing the stored code never writes it back.
    connect(DBLookupComboBox1, &QComboBox::activated, this, &TFAgente::activityChosen);
    connect(BitBtn1, &QPushButton::clicked, this, &TFAgente::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFAgente::BitBtn2Click);
    common::EnterAsTab::install(*this);
    // From here on the rules can ask this screen whether it is active; the destructor detaches it
    // again so the rules never keep a pointer to a destroyed screen.
    rules_.setAgentScreen(this);
}

TFAgente::~TFAgente() {
    rules_.setAgentScreen(nullptr);
}

bool TFAgente::isActiveScreen() const {
    // Visible is not enough: behind another active window, such as a message box, the screen
    // counts as not active.
    return isVisible() && isActiveWindow();
}

void TFAgente::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show by the program reloads the kinds and the row, not one from the window system.
    if (event->spontaneous()) return;
    FormActivate();
    // Once the row is shown, which can change the screen's size.
    common::centreOnOwner(*this);
}

// The descriptions of the agent kinds, in the order of their codes.
void TFAgente::loadActivities() {
    // The list is rebuilt on each activation; with the tables closed it stays empty and
    // showActivity then finds no item.
    DBLookupComboBox1->clear();
    if (!dm_.tablesOpen()) return;
    store::Query q(dm_.database(),
                   QStringLiteral("select Codigo_actividad, Descripcion from "
                                  "TActividades_Agentes order by Codigo_actividad"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        DBLookupComboBox1->addItem(q.value(1).asText(), q.value(0).asText());
}

void TFAgente::showActivity() {
    // A closed table or an empty code shows no item (index -1); a code missing from the list also
    // gives -1 through findData.
    const QString code = dm_.TAgentes->isOpen()
                             ? dm_.TAgentes->field(QStringLiteral("Codigo_actividad")).asText()
                             : QString();
    DBLookupComboBox1->setCurrentIndex(code.isEmpty() ? -1 : DBLookupComboBox1->findData(code));
}

void TFAgente::activityChosen(int index) {
    // With no item, or when the row cannot be put into editing, the list goes back to the stored
    // code, so it never shows a kind the row does not hold.
    if (index < 0 || !links_->startEditing()) {
        showActivity();
        return;
    }
    // An Abort is dropped without a message while any other engine error is shown; in every case
    // the list is then reset from the row.
    try {
        dm_.TAgentes->field(QStringLiteral("Codigo_actividad"))
            .setValue(DBLookupComboBox1->itemData(index).toString());
    } catch (const store::Abort&) {
    } catch (const store::EngineError& e) {
        dm_.dialogs().error(e.message());
    }
    showActivity();
}

void TFAgente::FormActivate() {
    // Without the list the agent's kind cannot be chosen, but the rest of the row can still be
    // seen and the screen left.
    common::runReported(dm_.dialogs(), [this] { loadActivities(); });
    // Each pick list starts with no item selected before links_->refresh puts the row's values in.
    for (QComboBox* c : {DBComboBox2, DBComboBox3, DBComboBox4, DBComboBox5})
        c->setCurrentIndex(-1);
    links_->refresh();
    // After refresh, so the list shows the code of the row now current.
    showActivity();
    DBERazonAgente->setFocus();
}

void TFAgente::focusItem(int item) {
    // The controls in the order of agentItems(), which is not the tab order: item 6 is the fiscal
    // postal code and item 7 the fiscal province, so agentMissingItem() == 7 puts the focus on
    // DBComboBox3.
    QWidget* controls[] = {DBERazonAgente, DBECuitAgente, DBLookupComboBox1, DBEdit5,
                           DBComboBox2,    DBEdit6,       DBComboBox3,       DBEdit7,
                           DBComboBox4,    DBEdit8,       DBComboBox5};
    // 0, meaning complete, and any number outside 1 to 11 move no focus.
    if (item >= 1 && item <= 11) controls[item - 1]->setFocus();
}

void TFAgente::BitBtn1Click() {
    // Pending edits reach the row before any check; when commit fails the screen stays open.
    if (!links_->commit()) return;
    // The completeness check comes first; only a complete row reaches the CUIT check.
    if (const int missing = rules_.agentMissingItem()) {
        dm_.dialogs().message(QStringLiteral("Atención"),
                              QStringLiteral("Datos del Agente Incompletos, Revise."),
                              ports::Dialogs::Buttons::Ok);
        focusItem(missing);
        return;
    }
    // The rules have already shown the notice, so the screen only puts the focus on the CUIT.
    if (!rules_.agentCuitAccepted()) {
        DBECuitAgente->setFocus();
        return;
    }
    // The row is left in its edit or insert state for the caller to post.
    accept();
}

void TFAgente::BitBtn2Click() {
    // Its result is not checked: Cancel closes the screen even when a pending value was refused.
    links_->commit();
    try {
        // An engine error is shown and the row stays, and the screen closes with Cancel all the
        // same.
        rules_.abandonIncompleteAgent();
    } catch (const store::EngineError& e) {
        dm_.dialogs().error(e.message());
    }
    reject();
}

} // namespace registers::ui
