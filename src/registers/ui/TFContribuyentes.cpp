// SPDX-License-Identifier: GPL-3.0-or-later
#include "registers/ui/TFContribuyentes.h"

#include "common/ui/EnterAsTab.h"
#include "common/ui/FieldLinks.h"
#include "common/ui/RadioGroupStop.h"
#include "common/ui/ScreenControls.h"
#include "common/ui/ScreenParts.h"
#include "common/ui/Windows1252Validator.h"
#include "registers/ui/PickLists.h"
#include "store/TDModulo.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace registers::ui {

// rules_ is the rule set of dm, the same one the agent screen uses.
TFContribuyentes::TFContribuyentes(store::TDModulo& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), rules_(RegisterRules::of(dm)) {
    setObjectName(QStringLiteral("TFContribuyentes"));
    setWindowTitle(QStringLiteral("VREL - Contribuyentes Retenidos"));
    setModal(true);

    auto* datos = new QGroupBox(QStringLiteral("  Datos del Contribuyente  "), this);
    datos->setObjectName(QStringLiteral("GroupBox1"));
    DBEdit1 = common::makeUpperCaseEdit(datos, "DBEdit1", 60);
    DBEdit3 = common::makeUpperCaseEdit(datos, "DBEdit3", 60);
    DBComboBox2 = common::makePickList(datos, "DBComboBox2", provincias());
    DBComboBox1 = common::makePickList(datos, "DBComboBox1", localidades());
    DBEdit4 = common::makePostalCodeEdit(datos, "DBEdit4");
    auto* datosLayout = new QGridLayout(datos);
    common::addLabelledRow(*datosLayout, datos, "Razón Social :", DBEdit1);
    common::addLabelledRow(*datosLayout, datos, "Domicilio :", DBEdit3);
    common::addLabelledRow(*datosLayout, datos, "Provincia : ", DBComboBox2);
    common::addLabelledRow(*datosLayout, datos, "Localidad :", DBComboBox1);
    common::addLabelledRow(*datosLayout, datos, "Código Postal : ", DBEdit4);
    DBEdit1->setMinimumWidth(360);

    auto* documento = new QGroupBox(QStringLiteral("  Tipo de Documento  "), this);
    documento->setObjectName(QStringLiteral("GroupBox2"));
    auto* radioGroup = new QGroupBox(documento);
    radioGroup->setObjectName(QStringLiteral("DBRadioGroup1"));
    auto* radioLayout = new QGridLayout(radioGroup);
    // The ids of the group are positions in documentTypes(); documentTypeShown, showDocumentType
    // and DBRadioGroup1Click all index that array with them.
    types_ = new QButtonGroup(this);
    const auto& types = documentTypes();
    // With six types, i % 3 and i / 3 put items 0 to 2 in the first column and 3 to 5 in the
    // second.
    for (int i = 0; i < static_cast<int>(types.size()); ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(types[i].item), radioGroup);
        radio->setObjectName(
            QStringLiteral("DBRadioGroup1_%1").arg(QLatin1String(types[i].letter)));
        types_->addButton(radio, i);
        // Two columns, filled top to bottom.
        radioLayout->addWidget(radio, i % 3, i / 3);
    }
    // The number starts with the CUIT mask; applyRowMask and DBRadioGroup1Click replace it with
    // the mask of the row's type.
    DBEdit2 = common::makeEdit(documento, "DBEdit2", 11);
    common::applyMask(*DBEdit2, QString::fromLatin1(kCuitMask));
    auto* numberRow = new QHBoxLayout;
    auto* numberLabel = new QLabel(QStringLiteral("Número : "), documento);
    numberLabel->setBuddy(DBEdit2);
    numberRow->addWidget(numberLabel);
    numberRow->addWidget(DBEdit2);
    numberRow->addStretch();
    auto* documentoLayout = new QVBoxLayout(documento);
    documentoLayout->addWidget(radioGroup);
    documentoLayout->addLayout(numberRow);

    BitBtn2 = common::makeButton(this, "BitBtn2", QStringLiteral("&Aceptar"),
                                 QStringLiteral("Acepta los Datos Incorporados"));
    BitBtn1 = common::makeButton(this, "BitBtn1", QStringLiteral("&Cancelar"),
                                 QStringLiteral("Cancela las Modificaciones"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(datos);
    layout->addWidget(documento);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab order: the address, then the document, then the buttons.
    setTabOrder(DBEdit1, DBEdit3);
    setTabOrder(DBEdit3, DBComboBox2);
    setTabOrder(DBComboBox2, DBComboBox1);
    setTabOrder(DBComboBox1, DBEdit4);
    // The radio group is one stop: its checked item, the arrows choosing inside it.
    common::RadioGroupStop::install(*types_, DBEdit4, DBEdit2);
    // The number follows the radio group's stop, then come the two buttons.
    setTabOrder(DBEdit2, BitBtn2);
    setTabOrder(BitBtn2, BitBtn1);

    // The document type has no link: showDocumentType shows Tipo_doc and DBRadioGroup1Click stores
    // it through the rules.
    links_ = new common::FieldLinks(*dm.TRetenidos, dm.dialogs(), this);
    links_->addEdit(*DBEdit1, QStringLiteral("Razon_social"));
    links_->addEdit(*DBEdit3, QStringLiteral("Domicilio"));
    links_->addCombo(*DBComboBox2, QStringLiteral("Provincia"));
    links_->addCombo(*DBComboBox1, QStringLiteral("Localidad"));
    links_->addEdit(*DBEdit4, QStringLiteral("Cp"));
    links_->addEdit(*DBEdit2, QStringLiteral("Cuit_doc"));
    // Only the free-text edits and the pick lists get the Windows-1252 restriction; the number and
    // the postal code are left out.
    for (QLineEdit* e : {DBEdit1, DBEdit3})
        common::keepToWindows1252(*e, dm.dialogs());
    for (QComboBox* c : {DBComboBox2, DBComboBox1})
        common::keepToWindows1252(*c, dm.dialogs());

    // idClicked carries the id, a position in documentTypes(), and comes only from a click; the
    // setChecked calls of showDocumentType do not emit it.
    connect(types_, &QButtonGroup::idClicked, this, &TFContribuyentes::DBRadioGroup1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFContribuyentes::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFContribuyentes::BitBtn1Click);
    common::EnterAsTab::install(*this);
    // From here on the rules can ask this screen whether it is active and which type it shows; the
    // destructor detaches it again.
    rules_.setPartyScreen(this);
}

TFContribuyentes::~TFContribuyentes() {
    rules_.setPartyScreen(nullptr);
}

bool TFContribuyentes::isActiveScreen() const {
    return isVisible() && isActiveWindow();
}

QString TFContribuyentes::documentTypeShown() const {
    // -1 when no item is checked, as for a row whose Tipo_doc matches none of the letters.
    const int checked = types_->checkedId();
    if (checked < 0) return {};
    return QString::fromLatin1(documentTypes()[static_cast<std::size_t>(checked)].letter);
}

void TFContribuyentes::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    FormActivate();
    // Once the row is shown, which can change the screen's size.
    common::centreOnOwner(*this);
}

void TFContribuyentes::showDocumentType() {
    const store::Table& t = *dm_.TRetenidos;
    const QString letter = t.isOpen() ? t.field(QStringLiteral("Tipo_doc")).asText() : QString();
    // Unchecking every item needs a non-exclusive group for a moment.
    types_->setExclusive(false);
    const auto& types = documentTypes();
    // Each item is set, checked only on an exact letter match, so an unknown or empty letter
    // leaves all six unchecked.
    for (int i = 0; i < static_cast<int>(types.size()); ++i)
        types_->button(i)->setChecked(letter == QLatin1String(types[i].letter));
    // Exclusive again, so a click checks one item and unchecks the rest.
    types_->setExclusive(true);
}

void TFContribuyentes::FormActivate() {
    // Both pick lists start with no item selected before links_->refresh puts the row's values in.
    DBComboBox1->setCurrentIndex(-1);
    DBComboBox2->setCurrentIndex(-1);
    // The number is shown through the mask of the row's type, which must be in place before
    // the number is: a shorter mask left by an earlier row would cut it.
    applyRowMask();
    links_->refresh();
    // After refresh, so the radios show the Tipo_doc of the row now current.
    showDocumentType();
    DBEdit1->setFocus();
}

void TFContribuyentes::applyRowMask() {
    const store::Table& t = *dm_.TRetenidos;
    QString mask = QString::fromLatin1(kCuitMask);
    if (t.isOpen()) {
        // The stored number's length is compared with common::maskDigits of the type's mask; when
        // the number is longer, the eleven-digit CUIT mask stays so that none of it is cut.
        const QString typeMask = maskOf(t.field(QStringLiteral("Tipo_doc")).asText());
        // A number longer than its type allows (imported so) is shown whole.
        if (t.field(QStringLiteral("Cuit_doc")).asText().size() <= common::maskDigits(typeMask))
            mask = typeMask;
    }
    common::applyMask(*DBEdit2, mask);
}

void TFContribuyentes::DBRadioGroup1Click(int index) {
    // A click that arrives while the screen is not the active window changes nothing.
    if (!isActiveScreen()) return;
    // Pending edits go into the row first; if they are refused or editing cannot start, the radios
    // go back to the stored type.
    if (!links_->commit() || !links_->startEditing()) {
        showDocumentType();
        return;
    }
    const QString letter =
        QString::fromLatin1(documentTypes()[static_cast<std::size_t>(index)].letter);
    try {
        // The rules clear the number and store the letter; an Abort is dropped silently and other
        // engine errors are shown.
        rules_.chooseDocumentType(letter);
    } catch (const store::Abort&) {
    } catch (const store::EngineError& e) {
        dm_.dialogs().error(e.message());
    }
    // The new type's mask goes on before the number is shown again, so that the mask does not cut
    // the refreshed value.
    common::applyMask(*DBEdit2, maskOf(letter));
    links_->refresh(QStringLiteral("Cuit_doc"));
    // The radios are set from the stored Tipo_doc, so a letter the rules did not store does not
    // stay checked.
    showDocumentType();
}

void TFContribuyentes::focusItem(int item) {
    // The controls in the order of partyItems(): partyMissingItem() == 2 puts the focus on the
    // number and 6 on the province.
    QWidget* controls[] = {DBEdit1, DBEdit2, DBEdit3, DBComboBox1, DBEdit4, DBComboBox2};
    if (item >= 1 && item <= 6) controls[item - 1]->setFocus();
}

void TFContribuyentes::BitBtn2Click() {
    // Pending edits reach the row before any check; when commit fails the screen stays open.
    if (!links_->commit()) return;
    // The completeness check comes first; only a complete row reaches the CUIT check.
    if (const int missing = rules_.partyMissingItem()) {
        dm_.dialogs().message(QStringLiteral("Atención"),
                              QStringLiteral("Datos del Contribuyente Incompletos, Revise."),
                              ports::Dialogs::Buttons::Ok);
        focusItem(missing);
        return;
    }
    // The rules have already shown the notice, so the screen only puts the focus on the number.
    if (!rules_.partyCuitAccepted()) {
        DBEdit2->setFocus();
        return;
    }
    try {
        // acceptParty edits if needed, posts and flushes; false means a rule refused and told the
        // user.
        if (!rules_.acceptParty()) {
            // Refused and cancelled by the rules: the screen shows the row now current.
            links_->refresh();
            showDocumentType();
            return;
        }
    } catch (const store::EngineError& e) {
        // Any other engine error is shown and the screen stays open with the row as it is.
        dm_.dialogs().error(e.message());
        return;
    }
    accept();
}

void TFContribuyentes::BitBtn1Click() {
    try {
        // An engine error is shown, and the screen still closes with Cancel.
        rules_.cancelParty();
    } catch (const store::EngineError& e) {
        dm_.dialogs().error(e.message());
    }
    // The controls then show the row now current, since cancelling can make an inserted row
    // disappear.
    links_->refresh();
    // QDialog::reject directly, because this class's reject calls BitBtn1Click and calling it here
    // would never return.
    QDialog::reject();
}

void TFContribuyentes::reject() {
    // Escape and the window's close button both end in reject, so they drop the changes just as
    // "&Cancelar" does.
    BitBtn1Click();
}

} // namespace registers::ui
