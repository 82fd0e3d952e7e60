// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/ui/TFNew_Operaciones.h"

#include "common/ui/EnterAsTab.h"
#include "common/ui/FieldLinks.h"
#include "common/ui/ReportedAction.h"
#include "common/ui/ScreenControls.h"
#include "common/ui/TypedValue.h"
#include "operations/OperationRules.h"
#include "operations/PartyRules.h"
#include "operations/ui/LookupSelector.h"
#include "operations/ui/PartyGrid.h"
#include "operations/ui/TFPartesOperacion.h"
#include "ports/Printer.h"
#include "reports/TQRReport_Compro.h"
#include "store/Catalog.h"
#include "store/TDModulo.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace operations::ui {

namespace {

// The input mask of a column of the scratch operation, as the catalogue gives it.
QString maskOf(const char* column) {
    // Unknown columns give an empty mask, so applyMask gets nothing to apply.
    const store::ColumnDef* c =
        store::tableDef(QStringLiteral("TOperaciones_temp")).column(QLatin1String(column));
    return c ? c->editMask : QString();
}

// A masked date edit shows no date while no digit of it is typed.
bool showsDate(const QLineEdit& edit) {
    const QString shown = edit.displayText();
    // displayText includes the mask's blank characters, so a date counts as shown once any digit
    // is present: an untouched mask has none, "1" typed in the day has one.
    return std::any_of(shown.begin(), shown.end(), [](QChar c) { return c.isDigit(); });
}

// The module's rules of this type are installed only when none is found, so later calls reach the
// same object.
template <class Rules> Rules& rulesOf(store::TDModulo& dm) {
    if (Rules* r = dm.rules<Rules>()) return *r;
    return dm.install<Rules>();
}

QLabel* label(QWidget* parent, const char* text, QWidget* buddy = nullptr) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    if (buddy) l->setBuddy(buddy);
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name, int maxLength) {
    return common::makeEdit(parent, name, maxLength);
}

} // namespace

TFNew_Operaciones::TFNew_Operaciones(store::TDModulo& dm, TFPartesOperacion& partes,
                                     ports::Printer& printer, QWidget* parent)
    : QDialog(parent), dm_(dm), partes_(partes), printer_(printer),
      workflow_(dm, rulesOf<OperationRules>(dm), *this) {
    // The returned rules are unused; the call only makes sure PartyRules is installed on the
    // module.
    rulesOf<PartyRules>(dm);
    setObjectName(QStringLiteral("TFNew_Operaciones"));
    setWindowTitle(QStringLiteral("Alta de Operaciones"));
    setModal(true);
    // links_ must exist before the build helpers run, since they register their edits with it.
    links_ = new common::FieldLinks(*dm.TOperaciones_temp, dm.dialogs(), this);

    auto* top = new QWidget(this);
    buildTopLine(top);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    DBLookupComboBox1 = new LookupSelector("DBLookupComboBox1", QStringLiteral("Codigo_actividad"),
                                           QStringLiteral("Descripcion"), GroupBox1);
    DBLookupComboBox1->setMinimumWidth(420);
    DBLookupComboBox2 = new LookupSelector("DBLookupComboBox2", QStringLiteral("TIPO_AUTOMOTOR"),
                                           QStringLiteral("DESCRIPCION"), GroupBox1);
    auto* act = new QGridLayout;
    act->addWidget(label(GroupBox1, "Instrumento / Acto / Operación ", DBLookupComboBox1), 0, 0);
    act->addWidget(DBLookupComboBox1, 0, 1, 1, 3);
    act->addWidget(label(GroupBox1, "Tipo Automotor:", DBLookupComboBox2), 1, 0);
    act->addWidget(DBLookupComboBox2, 1, 1);
    act->addWidget(label(GroupBox1, "Fecha de Vencimiento:"), 1, 2);
    act->addWidget(shown_.add(GroupBox1, "DBEdit7", "Fecha_caducidad"), 1, 3);

    auto* vehicleRow = new QHBoxLayout;
    vehicleRow->addWidget(buildVehicle(GroupBox1), 2);
    vehicleRow->addWidget(buildPlate(GroupBox1), 1);
    auto* group = new QVBoxLayout(GroupBox1);
    group->addWidget(buildAmounts(GroupBox1));
    group->addLayout(act);
    group->addLayout(vehicleRow);
    group->addWidget(buildParties(GroupBox1));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(GroupBox1);
    // The dialog takes its layout's size and cannot be resized. When the rules hide or show
    // groups, the window shrinks or grows with them.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The tab order follows the way the clerk fills the screen.
    QWidget* order[] = {
        DBEdit1,           DBEdit16, DBLookupComboBox1, DBLookupComboBox2, DBEdit2,  DBEPeso,
        DBLookupComboBox3, DBEdit8,  DBEdit15,          DBEdit4,           DBEdit19, DBEdit14,
        BBParte,           BitBtn2,  BitBtn3,           DBGrid1,           BitBtn7,  BitBtn1};
    // Each call places order[i] right after order[i-1], chaining the whole list from DBEdit1 to
    // BitBtn1.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    common::EnterAsTab::install(*this);
    // Focus leaving the date edit is caught in eventFilter to write a typed date to the row.
    DBEdit1->installEventFilter(this);
    // Key presses and releases on the brand/model selector run onDropDown, the same as opening it.
    DBLookupComboBox3->installEventFilter(this);
    // The missing-valuation notice is flagged only while the brand/model group is visible and the
    // selector shows an entry.
    DBLookupComboBox3->onDropDown = [this] {
        if (!GBMarcaModelo->isHidden() && DBLookupComboBox3->showsEntry())
            dm_.Aviso_avaluo_pendiente = true;
    };
    // textEdited fires only on typing, not on setText in refreshAll, so dateEdited_ marks only
    // what the clerk changed. Typing a date also withdraws the notice.
    connect(DBEdit1, &QLineEdit::textEdited, this, [this] {
        dateEdited_ = true;
        dm_.Aviso_avaluo_pendiente = false;
    });
    // The signal is application-wide; focusChanged drops moves outside this dialog.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { focusChanged(now); });
    connect(DBLookupComboBox1, &QComboBox::activated, this, [this] { DBLookupComboBox1Click(); });
    connect(DBLookupComboBox2, &QComboBox::activated, this, [this] { DBLookupComboBox2Click(); });
    connect(DBLookupComboBox3, &QComboBox::activated, this, [this] { DBLookupComboBox3Click(); });
    connect(BBParte, &QPushButton::clicked, this, [this] { BBParteClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn7, &QPushButton::clicked, this, [this] { BitBtn7Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // From here the rules drive the controls through this view. The destructor detaches it again
    // before the widgets are destroyed.
    rulesOf<OperationRules>(dm_).setEntryView(this);
}

TFNew_Operaciones::~TFNew_Operaciones() {
    // Detached in the destructor body, before QDialog deletes the child widgets the view methods
    // reach.
    rulesOf<OperationRules>(dm_).detachEntryView(this);
}

void TFNew_Operaciones::buildTopLine(QWidget* top) {
    DBEdit1 = edit(top, "DBEdit1", 10);
    // The date takes the catalogue's edit mask for Fecha_operacion, so the edit shows blanks until
    // digits are typed.
    common::applyMask(*DBEdit1, maskOf("Fecha_operacion"));
    DBEdit3 = shown_.add(top, "DBEdit3", "Fecha_actualizacion");
    DBEdit17 = shown_.add(top, "DBEdit17", "Numero_comprobante");
    DBEdit16 = edit(top, "DBEdit16", 10);
    links_->addEdit(*DBEdit16, QStringLiteral("Numero_recibo"));
    BitBtn7 = common::makeButton(top, "BitBtn7", QStringLiteral("&Aceptar"),
                                 QStringLiteral("Confirma Información"));
    BitBtn1 = common::makeButton(top, "BitBtn1", QStringLiteral("&Cancelar"),
                                 QStringLiteral("Cancela Información"));
    // Two lines of two fields, the buttons at the right: the window fits a 1024-pixel screen.
    auto* line = new QGridLayout(top);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(label(top, "Fecha Operación :", DBEdit1), 0, 0);
    line->addWidget(DBEdit1, 0, 1);
    line->addWidget(label(top, "Fecha de Actualización:"), 0, 2);
    line->addWidget(DBEdit3, 0, 3);
    line->addWidget(label(top, "N° Comprobante:"), 1, 0);
    line->addWidget(DBEdit17, 1, 1);
    line->addWidget(label(top, "N° Recibo:", DBEdit16), 1, 2);
    line->addWidget(DBEdit16, 1, 3);
    // The empty stretch column pushes the two buttons to the right edge.
    line->setColumnStretch(4, 1);
    line->addWidget(BitBtn7, 0, 5);
    line->addWidget(BitBtn1, 1, 5);
}

QGroupBox* TFNew_Operaciones::buildAmounts(QWidget* parent) {
    auto* box = new QGroupBox(QStringLiteral("  Datos de la Operación  "), parent);
    box->setObjectName(QStringLiteral("GroupBox2"));
    DBEdit4 = edit(box, "DBEdit4", 20);
    links_->addEdit(*DBEdit4, QStringLiteral("Base_imponible"));
    DBEdit19 = edit(box, "DBEdit19", 7);
    links_->addEdit(*DBEdit19, QStringLiteral("Porcentaje_transferencia"));
    DBEdit10 = shown_.add(box, "DBEdit10", "Minimo_calc");
    DBEdit14 = edit(box, "DBEdit14", 20);
    links_->addEdit(*DBEdit14, QStringLiteral("Minimo"));
    // The manual minimum starts hidden; setManualMinimumShown swaps it with the computed DBEdit10
    // beside it.
    DBEdit14->hide();
    auto* minimum = new QHBoxLayout;
    minimum->setContentsMargins(0, 0, 0, 0);
    minimum->addWidget(DBEdit10);
    minimum->addWidget(DBEdit14);
    auto* grid = new QGridLayout(box);
    grid->addWidget(label(box, "Importe Operación:", DBEdit4), 0, 0);
    grid->addWidget(DBEdit4, 0, 1);
    grid->addWidget(label(box, "% de Transferencia:", DBEdit19), 0, 2);
    grid->addWidget(DBEdit19, 0, 3);
    grid->addWidget(label(box, "Alicuota :"), 0, 4);
    grid->addWidget(shown_.add(box, "DBEdit9", "Alicuota_look"), 0, 5);
    grid->addWidget(label(box, "Mínimo Legal", DBEdit14), 1, 0);
    grid->addLayout(minimum, 1, 1);
    struct Result {
        const char* caption;
        const char* name;
        const char* field;
    };
    const Result results[] = {{"Impuesto Sellos", "DBEdit11", "Impuesto_sellosCalc"},
                              {"Compl. al Mínimo", "DBEdit13", "Comple_min_calc"},
                              {"Intereses", "DBEdit5", "Interes_calc"},
                              {"Recargo x Mora", "DBEdit6", "Rec_x_mora_calc"},
                              {"Total Retenido", "DBEdit12", "Total_Retenido"},
                              {"Avaluo Fiscal:", "DBEdit18", "Impu_x_Avaluo_Calc"}};
    int i = 0;
    for (const Result& r : results) {
        // Two results a line after the minimum: the tax and its complement beside it.
        const int row = 1 + (i + 1) / 3;
        const int col = 2 * ((i + 1) % 3);
        grid->addWidget(label(box, r.caption), row, col);
        grid->addWidget(shown_.add(box, r.name, r.field), row, col + 1);
        ++i;
    }
    return box;
}

QGroupBox* TFNew_Operaciones::buildVehicle(QWidget* parent) {
    GBporImpuesto = new QGroupBox(parent);
    GBporImpuesto->setObjectName(QStringLiteral("GBporImpuesto"));
    DBEdit2 = edit(GBporImpuesto, "DBEdit2", 4);
    DBEdit2->setValidator(new common::DigitsValidator(4, DBEdit2));
    links_->addEdit(*DBEdit2, QStringLiteral("Anio_fabricacion"));
    LPeso = label(GBporImpuesto, "Peso:");
    LPeso->setObjectName(QStringLiteral("LPeso"));
    DBEPeso = edit(GBporImpuesto, "DBEPeso", 10);
    DBEPeso->setValidator(new common::DigitsValidator(10, DBEPeso, true));
    links_->addEdit(*DBEPeso, QStringLiteral("Peso"));
    LPeso->setBuddy(DBEPeso);
    GBMarcaModelo = new QGroupBox(QStringLiteral("  Marca / Modelo  "), GBporImpuesto);
    GBMarcaModelo->setObjectName(QStringLiteral("GBMarcaModelo"));
    DBLookupComboBox3 = new LookupSelector("DBLookupComboBox3", QStringLiteral("COD_MARCA_MOD"),
                                           QStringLiteral("DESCRIPCION"), GBMarcaModelo);
    DBLookupComboBox3->setMinimumWidth(300);
    (new QHBoxLayout(GBMarcaModelo))->addWidget(DBLookupComboBox3);
    auto* grid = new QGridLayout(GBporImpuesto);
    grid->addWidget(label(GBporImpuesto, "Año Fabricación:", DBEdit2), 0, 0);
    grid->addWidget(DBEdit2, 0, 1);
    grid->addWidget(LPeso, 0, 2);
    grid->addWidget(DBEPeso, 0, 3);
    grid->addWidget(GBMarcaModelo, 1, 0, 1, 4);
    // All four start hidden; the rules show them through the view setters as the chosen vehicle
    // type requires.
    for (QWidget* w : {static_cast<QWidget*>(GBporImpuesto), static_cast<QWidget*>(LPeso),
                       static_cast<QWidget*>(DBEPeso), static_cast<QWidget*>(GBMarcaModelo)})
        w->hide();
    return GBporImpuesto;
}

QGroupBox* TFNew_Operaciones::buildPlate(QWidget* parent) {
    GBpatente = new QGroupBox(QStringLiteral(" Patente (Automotor/Motocicleta) "), parent);
    GBpatente->setObjectName(QStringLiteral("GBpatente"));
    DBEdit8 = edit(GBpatente, "DBEdit8", 3);
    DBEdit15 = edit(GBpatente, "DBEdit15", 3);
    // The halves' mask, typed in capitals.
    common::applyMask(*DBEdit8, QLatin1Char('>') + maskOf("Col01"));
    common::applyMask(*DBEdit15, QLatin1Char('>') + maskOf("Col02"));
    links_->addEdit(*DBEdit8, QStringLiteral("Col01"));
    links_->addEdit(*DBEdit15, QStringLiteral("Col02"));
    // The labels start empty; setTypeLabels gives them their text.
    Lcol01 = label(GBpatente, "", DBEdit8);
    Lcol01->setObjectName(QStringLiteral("Lcol01"));
    Lcol02 = label(GBpatente, "", DBEdit15);
    Lcol02->setObjectName(QStringLiteral("Lcol02"));
    auto* grid = new QGridLayout(GBpatente);
    grid->addWidget(Lcol01, 0, 0);
    grid->addWidget(DBEdit8, 0, 1);
    grid->addWidget(Lcol02, 1, 0);
    grid->addWidget(DBEdit15, 1, 1);
    GBpatente->hide();
    return GBpatente;
}

QGroupBox* TFNew_Operaciones::buildParties(QWidget* parent) {
    auto* box = new QGroupBox(QStringLiteral("  Partes Intervinientes  "), parent);
    box->setObjectName(QStringLiteral("GroupBox3"));
    BBParte = common::makeButton(box, "BBParte", QStringLiteral("&Insertar Parte"),
                                 QStringLiteral("Inserta Parte Interviniente"));
    BitBtn2 = common::makeButton(box, "BitBtn2", QStringLiteral("&Modificar Parte"),
                                 QStringLiteral("Modifica Dados de la Parte Interviniente"));
    BitBtn3 = common::makeButton(box, "BitBtn3", QStringLiteral("&Eliminar Parte"),
                                 QStringLiteral("Elimina Parte Interviniente Seleccionada"));
    DBGrid1 = new PartyGrid(QStringLiteral("Razon_social"), box);
    DBGrid1->setMinimumSize(700, 130);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(BBParte);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    auto* row = new QHBoxLayout(box);
    row->addLayout(buttons);
    row->addWidget(DBGrid1);
    return box;
}

int TFNew_Operaciones::nuevaOperacion() {
    // If starting the operation fails, the error is reported, the screen is never shown, and
    // Rejected is returned.
    if (!common::runReported(dm_.dialogs(), [this] { workflow_.start(); }))
        return QDialog::Rejected;
    return exec();
}

// ---- showing the row ------------------------------------------------------------------

void TFNew_Operaciones::reloadSelectors() {
    DBLookupComboBox1->reload(*dm_.TActividades, false);
    DBLookupComboBox2->reload(*dm_.TTiposAutomotores, false);
    DBLookupComboBox3->reload(*dm_.TMarcas_Modelos, true);
}

void TFNew_Operaciones::refreshAll() {
    const store::Table& op = *dm_.TOperaciones_temp;
    // With the scratch operation closed, nothing is refreshed and the controls keep what they
    // show.
    if (!op.isOpen()) return;
    links_->refresh();
    const QString date = op.field(QStringLiteral("Fecha_operacion")).displayText();
    DBEdit1->setText(date);
    // Typing starts at the day, never after the empty mask.
    DBEdit1->setCursorPosition(0);
    // The refreshed text counts as unedited, so leaving the edit does not write it back.
    dateEdited_ = false;
    shown_.refresh(op);
    // The acts offered follow the operation's date.
    DBLookupComboBox1->reload(*dm_.TActividades, false);
    DBLookupComboBox1->showKey(op.field(QStringLiteral("Codigo_actividad")).value());
    DBLookupComboBox2->showKey(op.field(QStringLiteral("Tipo_automotor")).value());
    DBLookupComboBox3->showKey(op.field(QStringLiteral("Cod_marca_modelo")).value());
    DBGrid1->reload(*dm_.TIntervinientes_temp);
}

void TFNew_Operaciones::focusChanged(QWidget* now) {
    // Focus moves into other windows, or while the dialog is hidden, are ignored.
    if (!isVisible() || !now || !isAncestorOf(now)) return;
    // Moving to another input withdraws the missing-valuation notice allowed by the selector.
    for (QWidget* w : {static_cast<QWidget*>(DBEdit16), static_cast<QWidget*>(DBLookupComboBox1),
                       static_cast<QWidget*>(DBLookupComboBox2), static_cast<QWidget*>(DBEdit4),
                       static_cast<QWidget*>(DBEdit19), static_cast<QWidget*>(DBEPeso),
                       static_cast<QWidget*>(DBEdit8), static_cast<QWidget*>(DBEdit15)})
        if (now == w)
            // Only once the focus has settled: a rule may be sending it on elsewhere (the year
            // of manufacture to the brand/model selector), and passing through does not count.
            QTimer::singleShot(0, this, [this, w] {
                if (QApplication::focusWidget() == w) dm_.Aviso_avaluo_pendiente = false;
            });
    // Whatever the control left behind wrote has changed the computed amounts.
    common::runReported(dm_.dialogs(), [this] { refreshAll(); });
}

void TFNew_Operaciones::focusLater(QWidget* control) {
    // The focus is set on a later pass of the event loop, after the current focus handling ends.
    // Because the control is the context object, the call is dropped if the control is deleted
    // first.
    QTimer::singleShot(0, control, [control] { control->setFocus(); });
}

bool TFNew_Operaciones::eventFilter(QObject* watched, QEvent* event) {
    // Only a date the clerk typed is written back on focus-out.
    if (watched == DBEdit1 && event->type() == QEvent::FocusOut && dateEdited_) commitDate();
    if (watched == DBLookupComboBox3 &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        DBLookupComboBox3->onDropDown();
    // The base filter decides the result, so no event is consumed here.
    return QDialog::eventFilter(watched, event);
}

void TFNew_Operaciones::commitDate() {
    // The flag is cleared before anything can show a message, so a focus-out while a message shows
    // does not commit again.
    dateEdited_ = false;
    // What was typed, without the mask's blanks.
    const QString text = DBEdit1->text();
    const bool blank = !showsDate(*DBEdit1);
    store::Table& op = *dm_.TOperaciones_temp;
    // runReported returns false when the lambda throws; a refused value throws Abort so the row is
    // left unchanged.
    const bool ok = common::runReported(dm_.dialogs(), [&] {
        store::Field& f = op.field(QStringLiteral("Fecha_operacion"));
        if (!blank &&
            common::refuseTypedValue(dm_.dialogs(), f, QStringLiteral("Fecha Operación"), text))
            throw store::Abort{};
        // The row enters edit state only if it is not there already.
        if (!op.isEditing()) op.edit();
        // A mask with no digits stores an empty value instead of parsing the blanks.
        if (blank)
            f.setValue(store::Value());
        else
            f.setText(text);
    });
    // On failure the stored date is shown again and the focus goes back to the edit on the next
    // pass.
    if (!ok) {
        DBEdit1->setText(op.field(QStringLiteral("Fecha_operacion")).displayText());
        focusLater(DBEdit1);
    }
}

void TFNew_Operaciones::assign(const std::function<void()>& action) {
    // What was typed elsewhere and not yet written goes first, as leaving it would.
    if (dateEdited_) commitDate();
    // If a linked edit cannot be written, the assignment is skipped.
    if (!links_->commit()) return;
    store::Table& op = *dm_.TOperaciones_temp;
    common::runReported(dm_.dialogs(), [&] {
        if (!op.isEditing()) op.edit();
        action();
    });
    // The refresh is reported separately, so the screen is redrawn even when the action failed.
    common::runReported(dm_.dialogs(), [this] { refreshAll(); });
}

// ---- handlers ---------------------------------------------------------------------------

void TFNew_Operaciones::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore. Only a show by the
    // program runs FormActivate.
    if (!event->spontaneous()) FormActivate();
}

void TFNew_Operaciones::FormActivate() {
    common::runReported(dm_.dialogs(), [this] {
        reloadSelectors();
        refreshAll();
        workflow_.FormActivate();
    });
}

void TFNew_Operaciones::DBLookupComboBox1Click() {
    // The key is read before assign, because assign's refresh reloads the act selector.
    const store::Value code = DBLookupComboBox1->chosenKey();
    assign([&] {
        dm_.TOperaciones_temp->field(QStringLiteral("Codigo_actividad")).setValue(code);
        workflow_.activityChosen();
    });
}

void TFNew_Operaciones::DBLookupComboBox2Click() {
    const QString code = DBLookupComboBox2->chosenKey().asText();
    assign([&] { workflow_.vehicleTypeChosen(code); });
}

void TFNew_Operaciones::DBLookupComboBox3Click() {
    const store::Value code = DBLookupComboBox3->chosenKey();
    assign(
        [&] { dm_.TOperaciones_temp->field(QStringLiteral("Cod_marca_modelo")).setValue(code); });
}

void TFNew_Operaciones::BBParteClick() {
    if (!links_->commit()) return;
    common::runReported(dm_.dialogs(), [this] {
        // The workflow opens the party dialog through this callback when it needs it; only
        // Accepted counts as done.
        workflow_.insertParty([this] { return partes_.exec() == QDialog::Accepted; });
    });
    common::runReported(dm_.dialogs(), [this] { refreshAll(); });
}

void TFNew_Operaciones::BitBtn2Click() {
    // Pending typed values go to the row before the workflow changes the party.
    if (!links_->commit()) return;
    common::runReported(dm_.dialogs(), [this] {
        workflow_.changeParty([this] { return partes_.exec() == QDialog::Accepted; });
    });
    common::runReported(dm_.dialogs(), [this] { refreshAll(); });
}

void TFNew_Operaciones::BitBtn3Click() {
    common::runReported(dm_.dialogs(), [this] { workflow_.removeParty(); });
    common::runReported(dm_.dialogs(), [this] { refreshAll(); });
}

void TFNew_Operaciones::BitBtn7Click() {
    if (!links_->commit()) return;
    // If accept throws, outcome stays Refused and the screen stays open.
    EntryWorkflow::Outcome outcome = EntryWorkflow::Outcome::Refused;
    common::runReported(dm_.dialogs(), [&] {
        // Where the receipt went is told once its number is stored and the database free.
        const ports::HeldPrinterMessages held(printer_);
        outcome = workflow_.accept([this] { return reports::printReceipt(dm_, printer_); });
    });
    // Only a committed operation closes the dialog as accepted; anything else leaves it open,
    // refreshed.
    if (outcome == EntryWorkflow::Outcome::Committed) {
        accept();
        return;
    }
    common::runReported(dm_.dialogs(), [this] { refreshAll(); });
}

void TFNew_Operaciones::BitBtn1Click() {
    common::runReported(dm_.dialogs(), [this] { workflow_.cancel(); });
    // The dialog is rejected even if cancelling the workflow failed.
    reject();
}

void TFNew_Operaciones::done(int result) {
    // accept, reject and the close box all pass through done, so the workflow is closed before the
    // dialog hides.
    common::runReported(dm_.dialogs(), [this] { workflow_.close(); });
    QDialog::done(result);
}

// ---- what the rules and the workflow show ---------------------------------------------

bool TFNew_Operaciones::isActive() const {
    return isVisible();
}
void TFNew_Operaciones::setOperationGroupEnabled(bool on) {
    GroupBox1->setEnabled(on);
}
bool TFNew_Operaciones::operationGroupEnabled() const {
    return GroupBox1->isEnabled();
}
void TFNew_Operaciones::setUpdateDateEnabled(bool on) {
    DBEdit3->setEnabled(on);
}
void TFNew_Operaciones::setBrandModelGroupVisible(bool on) {
    GBMarcaModelo->setHidden(!on);
}
bool TFNew_Operaciones::brandModelGroupVisible() const {
    return !GBMarcaModelo->isHidden();
}
void TFNew_Operaciones::setWeightLabelVisible(bool on) {
    LPeso->setHidden(!on);
}
void TFNew_Operaciones::setWeightFieldVisible(bool on) {
    DBEPeso->setHidden(!on);
}
void TFNew_Operaciones::setPlateGroupVisible(bool on) {
    GBpatente->setHidden(!on);
}
void TFNew_Operaciones::redrawBrandModelSelector() {
    DBLookupComboBox3->update();
}
void TFNew_Operaciones::focusVehicleType() {
    focusLater(DBLookupComboBox2);
}
void TFNew_Operaciones::focusBrandModel() {
    focusLater(DBLookupComboBox3);
}
void TFNew_Operaciones::focusWeight() {
    focusLater(DBEPeso);
}

void TFNew_Operaciones::focusInput(Input which) {
    // The index comes from the Input value, so this order must match its enumerators.
    QWidget* const controls[] = {DBLookupComboBox2, DBLookupComboBox1, DBEdit2,
                                 DBEPeso,           DBLookupComboBox3, DBEdit1,
                                 DBEdit4,           DBEdit14,          DBEdit19};
    focusLater(controls[static_cast<int>(which)]);
}

bool TFNew_Operaciones::weightFieldVisible() const {
    return !DBEPeso->isHidden();
}
void TFNew_Operaciones::setVehicleGroupVisible(bool on) {
    GBporImpuesto->setHidden(!on);
}
void TFNew_Operaciones::setManualMinimumShown(bool on) {
    DBEdit14->setHidden(!on);
    // Exactly one of the manual and the computed minimum is visible.
    DBEdit10->setHidden(on);
}
void TFNew_Operaciones::setPartyButtonsEnabled(bool on) {
    BitBtn2->setEnabled(on);
    BitBtn3->setEnabled(on);
}
void TFNew_Operaciones::setInsertPartyEnabled(bool on) {
    BBParte->setEnabled(on);
}
void TFNew_Operaciones::setTypeLabels(const QString& weight, const QString& col01,
                                      const QString& col02) {
    LPeso->setText(weight);
    Lcol01->setText(col01);
    Lcol02->setText(col02);
}
bool TFNew_Operaciones::vehicleTypeShown() const {
    return DBLookupComboBox2->showsEntry();
}
bool TFNew_Operaciones::operationDateShown() const {
    return showsDate(*DBEdit1);
}

} // namespace operations::ui
