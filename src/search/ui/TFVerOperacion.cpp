// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/ui/TFVerOperacion.h"

#include "common/ui/ReportedAction.h"
#include "common/ui/ScreenControls.h"
#include "search/OperationDetail.h"
#include "store/TDModulo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace search::ui {

namespace {

// The text is read as UTF-8 because several captions hold non-ASCII characters such as "°" and
// "í".
QLabel* caption(QWidget* parent, const char* text) {
    return new QLabel(QString::fromUtf8(text), parent);
}

// Caption and field pairs, `perLine` pairs a line, in the order given.
struct Pair {
    const char* caption;
    QWidget* field;
};
// Each pair takes two grid columns, caption then field. Example: with perLine 3 and firstRow 1,
// the fifth pair (i = 4) lands on row 1 + 4/3 = 2 and column 2·(4%3) = 2, so its caption goes in
// column 2 and its field in column 3.
void addPairs(QGridLayout& grid, QWidget* parent, std::initializer_list<Pair> pairs, int perLine,
              int firstRow = 0) {
    int i = 0;
    for (const Pair& p : pairs) {
        const int row = firstRow + i / perLine;
        const int col = 2 * (i % perLine);
        grid.addWidget(caption(parent, p.caption), row, col);
        grid.addWidget(p.field, row, col + 1);
        ++i;
    }
}

} // namespace

// Builds every field once; fill() later only changes their text. Each field made through shown()
// is registered in columns_ under its object name, and this is how fill() finds the value it
// shows.
TFVerOperacion::TFVerOperacion(store::TDModulo& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("TFVerOperacion"));
    setWindowTitle(QString::fromUtf8("Consulta de Operación"));
    setModal(true);

    auto* top = new QWidget(this);
    auto* topGrid = new QGridLayout(top);
    topGrid->setContentsMargins(0, 0, 0, 0);
    addPairs(*topGrid, top,
             {{"Fecha Operación :", shown(top, "Fecha_operacion")},
              {"Fecha de Actualización:", shown(top, "Fecha_actualizacion")},
              {"N° Comprobante:", shown(top, "Numero_comprobante")},
              {"N° Recibo:", shown(top, "Numero_recibo")}},
             2);
    // The state and declaration labels sit in column 5, to the right of the four pairs laid out
    // two per line in columns 0–3.
    state_ = new QLabel(top);
    state_->setObjectName(QStringLiteral("LEstado"));
    QFont bold = state_->font();
    bold.setBold(true);
    state_->setFont(bold);
    declaration_ = new QLabel(top);
    declaration_->setObjectName(QStringLiteral("LDeclaracion"));
    // Column 4 is left empty and stretched, so any extra width goes there. This pushes the state
    // and declaration labels against the right edge.
    topGrid->setColumnStretch(4, 1);
    topGrid->addWidget(state_, 0, 5, Qt::AlignRight);
    topGrid->addWidget(declaration_, 1, 5, Qt::AlignRight);

    auto* amounts = new QGroupBox(QStringLiteral("  Datos de la Operación  "), this);
    auto* amountGrid = new QGridLayout(amounts);
    addPairs(*amountGrid, amounts,
             {{"Importe Operación:", shown(amounts, "Base_imponible")},
              {"% de Transferencia:", shown(amounts, "Porcentaje_transferencia")},
              {"Alicuota :", shown(amounts, "Alicuota")},
              {"Mínimo Legal", shown(amounts, "Minimo")},
              {"Impuesto Sellos", shown(amounts, "Impuesto_sellos")},
              {"Compl. al Mínimo", shown(amounts, "Complemento_minimo")},
              {"Intereses", shown(amounts, "Intereses")},
              {"Recargo x Mora", shown(amounts, "Recargo_x_mora")},
              {"Total Retenido", shown(amounts, "Total_impuesto_retenido")},
              {"Avaluo Fiscal:", shown(amounts, "Impuesto_x_avaluo")}},
             3);

    auto* vehicle = new QGroupBox(this);
    auto* vehicleGrid = new QGridLayout(vehicle);
    // These three fields are kept as members because fill() sets them from their own detail
    // fields. They are also registered in columns_ by shown(), so fill() writes them twice and the
    // second write wins.
    act_ = shown(vehicle, "Actividad");
    vehicleType_ = shown(vehicle, "TipoAutomotor");
    brandModel_ = shown(vehicle, "MarcaModelo");
    vehicleGrid->addWidget(caption(vehicle, "Instrumento / Acto / Operación "), 0, 0);
    // The act spans columns 1–5 of row 0. Because of this, the pairs below begin at row 1
    // (firstRow 1) and run three per line, filling rows 1 and 2.
    vehicleGrid->addWidget(act_, 0, 1, 1, 5);
    addPairs(*vehicleGrid, vehicle,
             {{"Tipo Automotor:", vehicleType_},
              {"Fecha de Vencimiento:", shown(vehicle, "Fecha_caducidad")},
              {"Año Fabricación:", shown(vehicle, "Anio_fabricacion")},
              {"Peso:", shown(vehicle, "Peso")},
              {"Marca / Modelo:", brandModel_},
              {"Patente:", shown(vehicle, "Patente")}},
             3, 1);

    auto* partiesBox = new QGroupBox(QStringLiteral("  Partes Intervinientes  "), this);
    parties_ = common::makeRecordGrid(
        partiesBox, "DBGrid1",
        {QStringLiteral("Razón Social"), QStringLiteral("Tipo Doc."), QStringLiteral("N° Doc."),
         QStringLiteral("Domicilio"), QStringLiteral("Localidad"), QStringLiteral("Provincia"),
         QStringLiteral("Código Postal"), QStringLiteral("Impuesto x Parte"),
         QStringLiteral("Total x Parte")});
    parties_->setMinimumHeight(120);
    // Few rows: each column takes its title and its widest value.
    parties_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    (new QVBoxLayout(partiesBox))->addWidget(parties_);

    auto* back = common::makeButton(this, "BitBtn1", QStringLiteral("&Volver"),
                                    QStringLiteral("Pantalla Anterior"));
    // Volver only closes the dialog. Nothing on this screen can be edited.
    connect(back, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(back);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(amounts);
    layout->addWidget(vehicle);
    // The stretch factor gives the parties box all the extra height when the dialog grows.
    layout->addWidget(partiesBox, 1);
    layout->addLayout(buttons);
    resize(960, 600);
}

// The key is the object name in lower case, so "Fecha_operacion" is stored as "fecha_operacion",
// and fill() asks the detail for that column. If two fields shared a name, the map would keep only
// the later one.
QLineEdit* TFVerOperacion::shown(QWidget* parent, const char* objectName) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(objectName));
    e->setReadOnly(true);
    columns_[QString::fromLatin1(objectName).toLower()] = e;
    return e;
}

// The operation is read before anything is shown. When runReported returns false, the dialog is
// neither filled nor opened. On success, fill() runs before exec() so the dialog appears already
// populated.
void TFVerOperacion::showOperation(std::int64_t id) {
    OperationDetail detail;
    if (!common::runReported(dm_.dialogs(), [&] { detail = readOperation(dm_, id); })) return;
    fill(detail);
    exec();
}

void TFVerOperacion::fill(const OperationDetail& d) {
    // Putting the cursor at position 0 makes a value longer than its field show its start rather
    // than its end.
    for (auto& [column, edit] : columns_) {
        edit->setText(d.text(column));
        edit->setCursorPosition(0);
    }
    // The plate is joined from two trimmed columns. For example, "AB" and "123" give "AB-123".
    // When both are empty the field is cleared, while only one empty still yields a dash, such as
    // "AB-".
    const QString col01 = d.text(QStringLiteral("Col01")).trimmed();
    const QString col02 = d.text(QStringLiteral("Col02")).trimmed();
    columns_[QStringLiteral("patente")]->setText(
        col01.isEmpty() && col02.isEmpty() ? QString() : col01 + QLatin1Char('-') + col02);
    act_->setText(d.act);
    act_->setCursorPosition(0);
    vehicleType_->setText(d.vehicleType);
    brandModel_->setText(d.brandModel);
    // Only the declared state depends on more data; stateText builds its wording from the period.
    switch (d.state) {
    case State::Pending:
        state_->setText(QStringLiteral("Estado: Pendiente de declarar"));
        break;
    case State::Declared:
        state_->setText(QStringLiteral("Estado: ") + stateText(d.state, d.period));
        break;
    case State::Annulled:
        state_->setText(QStringLiteral("Estado: ANULADA"));
        break;
    }
    declaration_->setText(d.declaration);
    // Setting the row count to the number of parties drops rows left over from a previously shown
    // operation. Every cell then receives a new item.
    parties_->setRowCount(static_cast<int>(d.parties.size()));
    int row = 0;
    for (const PartyShare& p : d.parties) {
        const QString cells[] = {p.name,     p.docType,  p.document, p.address,   p.locality,
                                 p.province, p.postcode, p.share,    p.totalShare};
        for (int c = 0; c < static_cast<int>(std::size(cells)); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Columns 7 and 8 hold the share and total amounts, so they are aligned to the right
            // like the other money figures.
            if (c >= 7) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            parties_->setItem(row, c, item);
        }
        ++row;
    }
}

} // namespace search::ui
