// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/ui/TFGenerar_Informes.h"

#include "common/ui/ScreenControls.h"
#include "reports/ui/Previews.h"
#include "reports/ui/QtReportPrinter.h"
#include "store/EngineError.h"
#include "store/TDModulo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace reports {

namespace {

QLineEdit* readOnly(QWidget* parent, const char* name) {
    QLineEdit* e = common::makeEdit(parent, name, 20);
    e->setReadOnly(true);
    return e;
}

} // namespace

// ownPrinter_ is declared before printer_, so it exists by the time printer_ takes its address;
// printer_ stays on this dialog's own printer until setPrinter replaces it.
TFGenerar_Informes::TFGenerar_Informes(store::TDModulo& dm, QDialog& exportScreen, QWidget* parent)
    : QDialog(parent), dm_(dm), exportScreen_(exportScreen),
      ownPrinter_(std::make_unique<QtReportPrinter>(dm, this)), printer_(ownPrinter_.get()) {
    setObjectName(QStringLiteral("TFGenerar_Informes"));
    setWindowTitle(QString::fromUtf8("Generación de Informes"));
    setModal(true);

    // The period edits belong to the dialog itself, while the two totals are children of the group
    // box, so they are laid out inside its frame.
    DBEAnio = readOnly(this, "DBEAnio");
    DBEAnticipo = readOnly(this, "DBEAnticipo");
    auto* period = new QGridLayout;
    common::addLabelledRow(*period, this, "Año :", DBEAnio);
    common::addLabelledRow(*period, this, "Anticipo :", DBEAnticipo);
    auto* datos = new QGroupBox(QString::fromUtf8("  Datos de la Declaración  "), this);
    datos->setObjectName(QStringLiteral("GroupBox1"));
    DBETotalSujeto = readOnly(datos, "DBETotalSujeto");
    DBETotalRetenido = readOnly(datos, "DBETotalRetenido");
    // The two amounts are right-aligned.
    for (QLineEdit* e : {DBETotalSujeto, DBETotalRetenido})
        e->setAlignment(Qt::AlignRight);
    auto* totals = new QGridLayout(datos);
    common::addLabelledRow(*totals, datos, "Total Sujeto a Retención", DBETotalSujeto);
    common::addLabelledRow(*totals, datos, "Total Retenido", DBETotalRetenido);

    BitBtn4 = common::makeButton(this, "BitBtn4", QStringLiteral("&Informe en Disco"),
                                 QString::fromUtf8("Generar Declaración en Disco"));
    BitBtn1 = common::makeButton(this, "BitBtn1", QStringLiteral("&Detalle Impreso"),
                                 QStringLiteral("Generar Detalle de Operaciones Impresas"));
    BitBtn2 = common::makeButton(this, "BitBtn2", QStringLiteral("&Volver"),
                                 QStringLiteral("Pantalla Anterior"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn4);
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(period);
    layout->addWidget(datos);
    layout->addLayout(buttons);

    connect(BitBtn4, &QPushButton::clicked, this, &TFGenerar_Informes::BitBtn4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFGenerar_Informes::BitBtn1Click);
    // "&Volver" only accepts the dialog; nothing is saved.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
}

TFGenerar_Informes::~TFGenerar_Informes() = default;

// Qt marks show events that come from the window system, such as restoring a minimized window, as
// spontaneous. Only a show asked for by the program rereads the declaration and moves the focus.
void TFGenerar_Informes::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormActivate();
}

void TFGenerar_Informes::FormActivate() {
    showDeclaration();
    // The focus goes to "&Volver" after the fields are filled.
    BitBtn2->setFocus();
}

// The fields are read from the current row of TDecl_juradas. If one of them throws, the error goes
// to dm_.dialogs(): edits filled before it show the new text and the rest keep their old text.
void TFGenerar_Informes::showDeclaration() {
    try {
        const store::Table& t = *dm_.TDecl_juradas;
        DBEAnio->setText(t.field(QStringLiteral("Anio")).displayText());
        DBEAnticipo->setText(t.field(QStringLiteral("Anticipo")).displayText());
        DBETotalSujeto->setText(t.field(QStringLiteral("Total_sujeto_retencion")).displayText());
        DBETotalRetenido->setText(t.field(QStringLiteral("Total_retenido")).displayText());
    } catch (const store::EngineError& e) {
        dm_.dialogs().error(e.message());
    }
}

void TFGenerar_Informes::BitBtn4Click() {
    // exec blocks until the export screen is closed.
    exportScreen_.exec();
}

void TFGenerar_Informes::BitBtn1Click() {
    // The listing goes to printer_, which may be one passed to setPrinter instead of the dialog's
    // own.
    previewDeclaredOperations(dm_, *printer_);
}

} // namespace reports
