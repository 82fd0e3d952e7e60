// SPDX-License-Identifier: GPL-3.0-or-later
#include "operation_register/ui/TFAnularComprobante.h"

#include "common/ui/ReportedAction.h"
#include "common/ui/ScreenControls.h"
#include "operation_register/OperationRegister.h"
#include "operations/ui/PartyGrid.h"
#include "store/TDModulo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <string_view>

namespace operation_register::ui {

TFAnularComprobante::TFAnularComprobante(store::TDModulo& dm, QWidget* parent)
    : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("TFAnularComprobante"));
    setWindowTitle(QString::fromUtf8("Anulación de Comprobantes"));
    setModal(true);

    auto* info = new QGroupBox(QString::fromUtf8("  Información del Comprobante  "), this);
    // Two label and value pairs a line, the act on a line of its own: with its vehicle, plate
    // and parties the screen stays within an office monitor's height.
    auto* form = new QGridLayout(info);
    const std::pair<const char*, const char*> rows[] = {
        {"N° Comprobante", "Numero_comprobante"},
        {"Fecha Operación", "Fecha_operacion"},
        {"Fecha de Actualización", "Fecha_actualizacion"},
        {"Fecha de Vencimiento", "Fecha_caducidad"},
        {"Tipo Automotor:", "TipoAutoLook"},
        {"Instrumento / Acto / Operación ", "Actividad_look"},
        {"Base Imponible :", "Base_imponible"},
        {"Alicuota :", "Alicuota"},
        {"Mínimo Legal :", "Minimo"},
        {"Complemento al Mínimo :", "Complemento_minimo"},
        {"Impuesto Sellos :", "Impuesto_sellos"},
        {"Intereses :", "Intereses"},
        {"Recargo x Mora:", "Recargo_x_mora"},
        {"Total Retenido :", "Total_impuesto_retenido"}};
    int n = 0;
    int line = 0;
    int column = 0;
    for (const auto& [label, field] : rows) {
        const QByteArray name = "DBText" + QByteArray::number(++n);
        auto* caption = new QLabel(QString::fromUtf8(label), info);
        // shown_ keeps each read-only edit with its field name, so that refresh(op) can later fill
        // it from the current row. The edits are named DBText1, DBText2 and so on, in row order.
        QLineEdit* value = shown_.add(info, name.constData(), field);
        caption->setBuddy(value);
        const bool wholeLine = std::string_view(field) == "Actividad_look";
        if (wholeLine && column != 0) {
            ++line;
            column = 0;
        }
        form->addWidget(caption, line, column);
        form->addWidget(value, line, column + 1, 1, wholeLine ? 3 : 1);
        // Column 4 marks a full line, whether two pairs filled it or the one whole-line field did.
        column = wholeLine ? 4 : column + 2;
        if (column == 4) {
            ++line;
            column = 0;
        }
    }

    // The plate group and the vehicle groups start hidden. FormActivate shows or hides them, and
    // relabels Col01 and Col02, according to the operation on screen.
    GBpatente = new QGroupBox(QStringLiteral(" Patente (Automotor/Motocicleta) "), this);
    GBpatente->setObjectName(QStringLiteral("GBpatente"));
    Lcol01 = new QLabel(QStringLiteral("Col01"), GBpatente);
    Lcol01->setObjectName(QStringLiteral("Lcol01"));
    Lcol02 = new QLabel(QStringLiteral("Col02"), GBpatente);
    Lcol02->setObjectName(QStringLiteral("Lcol02"));
    auto* plate = new QHBoxLayout(GBpatente);
    plate->addWidget(Lcol01);
    plate->addWidget(shown_.add(GBpatente, "DBEdit8", "Col01"));
    plate->addWidget(Lcol02);
    plate->addWidget(shown_.add(GBpatente, "DBEdit15", "Col02"));
    GBpatente->hide();

    GBporImpuesto = new QGroupBox(this);
    GBporImpuesto->setObjectName(QStringLiteral("GBporImpuesto"));
    auto* vehicle = new QHBoxLayout(GBporImpuesto);
    vehicle->addWidget(new QLabel(QString::fromUtf8("Año Fabricación:"), GBporImpuesto));
    vehicle->addWidget(shown_.add(GBporImpuesto, "DBEdit2", "Anio_fabricacion"));
    LPeso = new QLabel(QStringLiteral("Peso"), GBporImpuesto);
    LPeso->setObjectName(QStringLiteral("LPeso"));
    DBEPeso = shown_.add(GBporImpuesto, "DBEPeso", "Peso");
    vehicle->addWidget(LPeso);
    vehicle->addWidget(DBEPeso);
    GBMarcaModelo = new QGroupBox(QStringLiteral("  Marca / Modelo  "), GBporImpuesto);
    GBMarcaModelo->setObjectName(QStringLiteral("GBMarcaModelo"));
    auto* brand = new QHBoxLayout(GBMarcaModelo);
    brand->addWidget(shown_.add(GBMarcaModelo, "DBLookupComboBox3", "CodMarcaModLook"));
    vehicle->addWidget(GBMarcaModelo);
    // The weight widgets and the brand group are hidden along with their group. A vehicle group
    // made visible later still shows weight and brand only when FormActivate sets their own flags.
    for (QWidget* w : {static_cast<QWidget*>(GBporImpuesto), static_cast<QWidget*>(LPeso), DBEPeso,
                       static_cast<QWidget*>(GBMarcaModelo)})
        w->hide();

    auto* parties = new QGroupBox(QStringLiteral("  Partes Intervinientes  "), this);
    DBGrid1 = new operations::ui::PartyGrid(QStringLiteral("Razon_social"), parties);
    DBGrid1->setMinimumSize(760, 120);
    auto* partiesLayout = new QVBoxLayout(parties);
    partiesLayout->addWidget(DBGrid1);

    BitBtn7 = common::makeButton(this, "BitBtn7", QStringLiteral("&Anular"), QString());
    BitBtn1 = common::makeButton(this, "BitBtn1", QStringLiteral("&Cancelar"), QString());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn7);
    buttons->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(GBpatente);
    layout->addWidget(GBporImpuesto);
    layout->addWidget(parties);
    layout->addLayout(buttons);
    connect(BitBtn7, &QPushButton::clicked, this, &TFAnularComprobante::BitBtn7Click);
    // Cancel only rejects the dialog; no data is touched.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

void TFAnularComprobante::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // spontaneous() is true for shows that the window system raises, such as restoring a minimised
    // window. So the fields reload only when the program itself opens the dialog.
    if (!event->spontaneous()) FormActivate();
}

void TFAnularComprobante::FormActivate() {
    // The whole reload runs under runReported with the module's dialogs. Its result is not checked
    // here, so focus still moves to Cancel afterwards.
    common::runReported(dm_.dialogs(), [this] {
        const store::Table& op = *dm_.TOperaciones;
        shown_.refresh(op);
        DBGrid1->reload(*dm_.TIntervinientes);
        // operationShown derives the captions and the visibility flags from the current operation
        // and today's year. The weight label and the weight field follow the same flag.
        const OperationShown s = operationShown(op, dm_, dm_.clock().today().year());
        LPeso->setText(s.weightLabel);
        Lcol01->setText(s.col01Label);
        Lcol02->setText(s.col02Label);
        GBporImpuesto->setVisible(s.vehicleGroup);
        GBpatente->setVisible(s.plateGroup);
        GBMarcaModelo->setVisible(s.brandModel);
        LPeso->setVisible(s.weight);
        DBEPeso->setVisible(s.weight);
    });
    // Focus lands on "&Cancelar", not on "&Anular".
    BitBtn1->setFocus();
}

bool TFAnularComprobante::ask(const char* question) {
    // Only an answer of Yes returns true; any other answer counts as a refusal.
    return dm_.dialogs().message(QString::fromUtf8(kCaption), QString::fromUtf8(question),
                                 ports::Dialogs::Buttons::YesNo) == ports::Dialogs::Answer::Yes;
}

void TFAnularComprobante::BitBtn7Click() {
    // The && asks the second question only after a Yes to the first. annul then acts on the
    // operation the module stands on.
    if (ask(kAnularPrimera) && ask(kAnularSegunda))
        common::runReported(dm_.dialogs(), [this] { annul(dm_); });
    // The dialog closes in every case: after annulling, after a No to either question, or after
    // runReported has handled a failure.
    accept();
}

} // namespace operation_register::ui
