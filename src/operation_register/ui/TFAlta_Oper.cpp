// SPDX-License-Identifier: GPL-3.0-or-later
#include "operation_register/ui/TFAlta_Oper.h"

#include "common/ui/EnterAsTab.h"
#include "common/ui/ReportedAction.h"
#include "common/ui/ScreenControls.h"
#include "common/ui/TableGrid.h"
#include "operation_register/OperationRegister.h"
#include "operation_register/ui/TFAnularComprobante.h"
#include "operations/OperationRules.h"
#include "operations/ui/TFNew_Operaciones.h"
#include "store/Formats.h"
#include "store/TDModulo.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace operation_register::ui {

namespace {

// Shown by "&Informe Impreso" when no preview has been set.
constexpr const char* kNotAvailable = "Esta función todavía no está disponible en esta versión.";

// The column order must match titles(); index 13, Desc_actividad, is the column widened in
// buildTab.
const QStringList kFields = {"Anulado",
                             "Numero_comprobante",
                             "Numero_recibo",
                             "Fecha_operacion",
                             "Fecha_actualizacion",
                             "Base_imponible",
                             "Alicuota",
                             "Minimo",
                             "Complemento_minimo",
                             "Impuesto_sellos",
                             "Intereses",
                             "Recargo_x_mora",
                             "Total_impuesto_retenido",
                             "Desc_actividad"};

// Each title pairs with the field at the same index in kFields.
QStringList titles() {
    return {QStringLiteral("Anul."),           QString::fromUtf8("N° Compro."),
            QString::fromUtf8("N° Recibo"),    QStringLiteral("Fecha"),
            QStringLiteral("Fecha Act."),      QStringLiteral("Base Imponible"),
            QStringLiteral("Alicuota"),        QStringLiteral("Minimo"),
            QStringLiteral("Compl. Min"),      QStringLiteral("Imp. Sellos"),
            QStringLiteral("Intereses"),       QStringLiteral("Recargo x mora"),
            QStringLiteral("Total Imp. Ret."), QString::fromUtf8("Instr. / Acto / Operación")};
}

// May return null, so both the constructor and the destructor check the result before using it.
operations::OperationRules* operationRules(store::TDModulo& dm) {
    return dm.rules<operations::OperationRules>();
}

} // namespace

// Both tabs show grids over the same TOperaciones table. Changing tab changes that table's filter
// rather than showing separate data. The operation rules get this screen as their register view,
// which the destructor clears so the rules never keep a pointer to a destroyed screen.
TFAlta_Oper::TFAlta_Oper(store::TDModulo& dm, operations::ui::TFNew_Operaciones& entry,
                         QDialog& partes, QDialog& padron, TFAnularComprobante& anular,
                         QWidget* parent)
    : QDialog(parent), dm_(dm), entry_(entry), partes_(partes), padron_(padron), anular_(anular) {
    setObjectName(QStringLiteral("TFAlta_Oper"));
    setWindowTitle(QStringLiteral("VREL - Operaciones"));
    setModal(true);

    GroupBox1 = new QGroupBox(QStringLiteral("  Detalle de las Operaciones  "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    PageControl1 = new QTabWidget(GroupBox1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // buildTab assigns DBGrid1 and DBGrid2 through its reference parameter.
    PageControl1->addTab(buildTab(DBGrid1, "DBGrid1"), QStringLiteral("Operaciones Vigentes"));
    PageControl1->addTab(buildTab(DBGrid2, "DBGrid2"), QStringLiteral("Operaciones Anuladas"));
    PageControl1->widget(0)->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->widget(1)->setObjectName(QStringLiteral("TabSheet2"));
    // The shown tab is drawn highlighted, the hidden one not.
    PageControl1->setStyleSheet(
        QStringLiteral("QTabBar::tab:selected { font-weight: bold; color: navy; }"));

    BitBtn2 = common::makeButton(GroupBox1, "BitBtn2", QStringLiteral("Partes &Intervinientes"),
                                 QStringLiteral("Partes Intervinientes"));
    // Stays disabled until a tab's show finds the register of withheld parties not empty.
    BitBtn2->setEnabled(false);
    GroupBox3 = new QGroupBox(GroupBox1);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    DBEdit1 = new QLineEdit(GroupBox3);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setReadOnly(true);
    DBEdit1->setFocusPolicy(Qt::NoFocus);
    DBEdit1->setAlignment(Qt::AlignRight);
    auto* totalLayout = new QHBoxLayout(GroupBox3);
    auto* totalLabel = new QLabel(QStringLiteral("Total Retenido :"), GroupBox3);
    totalLayout->addWidget(totalLabel);
    totalLayout->addWidget(DBEdit1);
    GroupBox4 = new QGroupBox(QStringLiteral("  Buscar Comprobante  "), GroupBox1);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    Edit1 = new QLineEdit(GroupBox4);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    BitBtn5 = common::makeButton(GroupBox4, "BitBtn5", QStringLiteral("&Buscar"), QString());
    auto* searchLayout = new QHBoxLayout(GroupBox4);
    searchLayout->addWidget(Edit1);
    searchLayout->addWidget(BitBtn5);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BitBtn2);
    bottom->addStretch();
    bottom->addWidget(GroupBox4);
    bottom->addWidget(GroupBox3);
    auto* detail = new QVBoxLayout(GroupBox1);
    detail->addWidget(PageControl1);
    detail->addLayout(bottom);

    GroupBox2 = new QGroupBox(QStringLiteral("  Herramientas  "), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    BBNewOperacion =
        common::makeButton(GroupBox2, "BBNewOperacion", QString::fromUtf8("N&ueva Operación"),
                           QString::fromUtf8("Ingresa una Nueva Operación"));
    BitBtn3 = common::makeButton(GroupBox2, "BitBtn3", QString::fromUtf8("&Padrón Retenidos"),
                                 QStringLiteral("Pantalla del Padron de Retenidos"));
    BitBtn4 = common::makeButton(GroupBox2, "BitBtn4", QString::fromUtf8("&Anular Operación"),
                                 QString::fromUtf8("Anulación de la Operación"));
    BitBtn1 = common::makeButton(GroupBox2, "BitBtn1", QStringLiteral("&Informe Impreso"),
                                 QStringLiteral("Informe de Operaciones No Declaradas"));
    // These wait for TabSheet1Show to decide from the withheld register and the pending count;
    // BitBtn3, the register of withheld parties, starts enabled.
    for (QPushButton* b : {BBNewOperacion, BitBtn4, BitBtn1})
        b->setEnabled(false);
    auto* tools = new QHBoxLayout(GroupBox2);
    for (QPushButton* b : {BBNewOperacion, BitBtn3, BitBtn4, BitBtn1})
        tools->addWidget(b);
    BitBtn7 = common::makeButton(this, "BitBtn7", QStringLiteral("&Volver"),
                                 QStringLiteral("Pantalla Anterior"));
    auto* lower = new QHBoxLayout;
    lower->addWidget(GroupBox2);
    lower->addStretch();
    lower->addWidget(BitBtn7);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(lower);
    resize(1000, 560);

    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int index) { tabChanged(index); });
    connect(BBNewOperacion, &QPushButton::clicked, this, &TFAlta_Oper::BBNewOperacionClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TFAlta_Oper::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFAlta_Oper::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TFAlta_Oper::BitBtn4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFAlta_Oper::BitBtn1Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TFAlta_Oper::BitBtn5Click);
    connect(BitBtn7, &QPushButton::clicked, this, &QDialog::accept);
    common::EnterAsTab::install(*this);

    if (auto* rules = operationRules(dm_)) rules->setRegisterView(this);
}

TFAlta_Oper::~TFAlta_Oper() {
    if (auto* rules = operationRules(dm_)) rules->setRegisterView(nullptr);
}

QWidget* TFAlta_Oper::buildTab(common::TableGrid*& grid, const char* name) {
    auto* page = new QWidget;
    grid = new common::TableGrid(*dm_.TOperaciones, dm_.dialogs(), name, kFields, titles(), page);
    // The description column is at least 260 pixels wide, and wider if the grid already made it
    // so.
    grid->setColumnWidth(13, std::max(260, grid->columnWidth(13)));
    grid->setMinimumSize(940, 300);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(grid);
    return page;
}

bool TFAlta_Oper::firstTab() const {
    return PageControl1->currentIndex() == 0;
}

void TFAlta_Oper::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormActivate();
}

// setCurrentIndex(0) emits currentChanged only when the index actually changes. On tab 0 the tab
// show is therefore called directly; on tab 1 the switch runs it through tabChanged. Either way it
// runs exactly once.
void TFAlta_Oper::FormActivate() {
    GroupBox1->setEnabled(true);
    if (firstTab())
        TabSheet1Show();
    else
        PageControl1->setCurrentIndex(0); // runs TabSheet1Show
    common::runReported(dm_.dialogs(), [this] { showTotal(); });
}

void TFAlta_Oper::tabChanged(int index) {
    if (index == 0)
        TabSheet1Show();
    else
        TabSheet2Show();
}

// A null total (no operations for the current agent) leaves the box empty; otherwise the total is
// written with the peso mask and two decimals.
void TFAlta_Oper::showTotal() {
    const store::Value total = totalWithheld(dm_);
    DBEdit1->setText(total.isNull() ? QString()
                                    : store::formats::formatFloat(
                                          QStringLiteral("$ ##,###,###,##0.00"), total.asFloat()));
}

// pendingCount counts the pending operations not annulled of every agent, not only the current
// one.
void TFAlta_Oper::enableAnnulment() {
    BitBtn4->setEnabled(pendingCount(dm_) != 0);
}

void TFAlta_Oper::reloadGrids() {
    DBGrid1->reload();
    DBGrid2->reload();
}

// The filter is applied first, so the grids, the count and the total all read the operations in
// force. "Nueva Operación", the printed report and the parties button follow whether any withheld
// party exists. "Anular Operación" follows the pending count.
void TFAlta_Oper::TabSheet1Show() {
    GroupBox3->setVisible(true);
    GroupBox4->setVisible(true);
    common::runReported(dm_.dialogs(), [this] {
        showOperations(dm_, false);
        reloadGrids();
        const std::int64_t pending = pendingCount(dm_);
        BitBtn3->setEnabled(true);
        BBNewOperacion->setEnabled(true);
        const bool parties = !dm_.TRetenidos->isEmpty();
        for (QPushButton* b : {BBNewOperacion, BitBtn1, BitBtn2})
            b->setEnabled(parties);
        if (!parties) BitBtn4->setEnabled(false);
        BitBtn4->setEnabled(pending != 0);
        showTotal();
        dm_.Validacion_activa = true;
    });
}

// The total and the receipt search apply only to operations in force, so they are hidden on the
// annulled tab, along with new-operation and annulment.
void TFAlta_Oper::TabSheet2Show() {
    common::runReported(dm_.dialogs(), [this] {
        showOperations(dm_, true);
        reloadGrids();
        pendingCount(dm_);
        BBNewOperacion->setEnabled(false);
        BitBtn4->setEnabled(false);
        GroupBox3->setVisible(false);
        GroupBox4->setVisible(false);
        BitBtn2->setEnabled(!dm_.TRetenidos->isEmpty());
    });
}

// The entry screen runs first, and the view is read again only after it returns.
void TFAlta_Oper::BBNewOperacionClick() {
    entry_.nuevaOperacion();
    common::runReported(dm_.dialogs(), [this] {
        // The entry commits its rows through its own statements: read the view again.
        dm_.TOperaciones->refresh();
        reloadGrids();
        showTotal();
        // Annulment, parties and the report become available once any operation is visible.
        if (!dm_.TOperaciones->isEmpty())
            for (QPushButton* b : {BitBtn2, BitBtn4, BitBtn1})
                b->setEnabled(true);
    });
}

void TFAlta_Oper::BitBtn2Click() {
    partes_.exec();
}

// The register of withheld parties may gain or lose parties while open. It is read again so that
// new-operation, and with no parties also the parties button, follow its contents.
void TFAlta_Oper::BitBtn3Click() {
    padron_.exec();
    common::runReported(dm_.dialogs(), [this] {
        dm_.TRetenidos->refresh();
        if (!dm_.TRetenidos->isEmpty()) {
            BBNewOperacion->setEnabled(true);
        } else {
            BBNewOperacion->setEnabled(false);
            BitBtn2->setEnabled(false);
        }
    });
}

// An operation already annulled only gets a message. Otherwise the annulment screen runs and the
// view, grids and total are read again. Either way the annul button is reset from the pending
// count.
void TFAlta_Oper::BitBtn4Click() {
    common::runReported(dm_.dialogs(), [this] {
        if (isAnnulled(*dm_.TOperaciones)) {
            dm_.dialogs().message(QString::fromUtf8(kCaption), QString::fromUtf8(kYaAnulado),
                                  ports::Dialogs::Buttons::Ok);
        } else {
            anular_.exec();
            // The annulled operation leaves the operations in force, and their total.
            dm_.TOperaciones->refresh();
            reloadGrids();
            showTotal();
        }
        enableAnnulment();
    });
}

// The tab is read before anything else: the second tab prints the annulled operations ('S'), the
// first those in force ('N'). If opening the query fails, no preview is shown. FormActivate
// afterwards returns the screen to the first tab.
void TFAlta_Oper::BitBtn1Click() {
    const bool annulled = !firstTab();
    if (!preview_) {
        dm_.dialogs().message(QString::fromUtf8(kCaption), QString::fromUtf8(kNotAvailable),
                              ports::Dialogs::Buttons::Ok);
        return;
    }
    const bool opened = common::runReported(dm_.dialogs(), [this, annulled] {
        store::Query& q = dm_.statements.QSoloOperacionesNull;
        q.close();
        q.setParam(QStringLiteral("P_AGENTE_ID"),
                   dm_.TAgentes->field(QStringLiteral("Agente_id")).value());
        q.setParam(QStringLiteral("P_ANULADO"),
                   store::Value(annulled ? QStringLiteral("S") : QStringLiteral("N")));
        q.open();
    });
    if (!opened) return;
    preview_(this, annulled);
    // The screen becomes the active window again once the preview closes.
    FormActivate();
}

// The text is copied before the lambda captures it by reference. For example, "12a" gives
// NotDigits and "12345678901", with eleven digits, gives TooLong. Both show their message and
// leave the table where it stood. The field is cleared on every path, including a found receipt.
void TFAlta_Oper::BitBtn5Click() {
    const QString searched = Edit1->text();
    common::runReported(dm_.dialogs(), [this, &searched] {
        const Search result = findReceipt(dm_, searched);
        if (result == Search::Found) {
            DBGrid1->showCurrent();
            return;
        }
        DBGrid1->showCurrent();
        dm_.dialogs().message(QString::fromUtf8(kCaption), QString::fromUtf8(searchMessage(result)),
                              ports::Dialogs::Buttons::Ok);
        Edit1->clear();
        Edit1->setFocus();
    });
    Edit1->clear();
}

// Sets annulment and the parties button together, to the same state.
void TFAlta_Oper::setOperationButtonsEnabled(bool on) {
    BitBtn4->setEnabled(on);
    BitBtn2->setEnabled(on);
}

} // namespace operation_register::ui
