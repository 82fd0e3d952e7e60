// SPDX-License-Identifier: GPL-3.0-or-later
#include "declarations/ui/TFDeclaraciones_Mensuales.h"

#include "common/ui/ReportedAction.h"
#include "common/ui/ScreenControls.h"
#include "declarations/ui/TFAlta_Declaraciones_Juradas.h"
#include "store/TDModulo.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace declarations::ui {

namespace {

// Pairs a column title in the grid with the TDecl_juradas field whose display text fills that
// column.
struct Column {
    const char* title;
    const char* field;
};
// The order matters: showDeclarations right-aligns the columns from index 3 on, so the five totals
// starting at "Tot. Sujeto Ret." align as amounts while the period columns do not.
constexpr Column kColumns[] = {{"Año", "Anio"},
                               {"Anticipo", "Anticipo"},
                               {"Mes", "Mes_look"},
                               {"Tot. Sujeto Ret.", "Total_sujeto_retencion"},
                               {"Tot. Imp. Sellos", "Total_Impuesto_sellos"},
                               {"Tot. Intereses", "Total_intereses"},
                               {"Tot. Rec. x Mora", "Total_recargo_x_mora"},
                               {"Total Retenido", "Total_retenido"}};

// Shown by each button whose screen has not been set, whether the report selection, the year
// summary or the pending operations screen.
constexpr const char* kNotAvailable = "Esta función todavía no está disponible en esta versión.";

} // namespace

// `alta` is kept as a reference and not owned, and only acceptNewDeclaration opens it.
TFDeclaraciones_Mensuales::TFDeclaraciones_Mensuales(store::TDModulo& dm,
                                                     TFAlta_Declaraciones_Juradas& alta,
                                                     QWidget* parent)
    : QDialog(parent), dm_(dm), alta_(alta) {
    setObjectName(QStringLiteral("TFDeclaraciones_Mensuales"));
    setWindowTitle(QStringLiteral("VREL - Declaraciones Mensuales"));
    setModal(true);

    auto* group = new QGroupBox(QStringLiteral("  Declaraciones  "), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    QStringList titles;
    for (const Column& c : kColumns)
        titles << QString::fromUtf8(c.title);
    DBGrid1 = common::makeRecordGrid(group, "DBGrid1", titles);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setMinimumWidth(820);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(DBGrid1);

    BitBtn2 = common::makeButton(this, "BitBtn2", QString::fromUtf8("&Nueva Declaración"),
                                 QString::fromUtf8("Ingresa una Nueva Declaración"));
    BitBtn3 = common::makeButton(this, "BitBtn3", QString::fromUtf8("&Eliminar Declaración"),
                                 QString::fromUtf8("Elimina la Declaración Seleccionada"));
    BBGenInforme = common::makeButton(this, "BBGenInforme", QStringLiteral("&Generar Formulario"),
                                      QString::fromUtf8("Generación del Informe para la "
                                                        "Declaración"));
    // It starts disabled, and enableButtons turns it and "&Eliminar Declaración" on only when at
    // least one declaration exists.
    BBGenInforme->setEnabled(false);
    BResumen = common::makeButton(this, "BResumen", QStringLiteral("&Resumen Anual"),
                                  QStringLiteral("Lo retenido en cada mes del año, en tabla y "
                                                 "gráfico"));
    BitBtn1 = common::makeButton(this, "BitBtn1", QStringLiteral("&Volver"),
                                 QStringLiteral("Pantalla Anterior"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BitBtn2, BitBtn3, BBGenInforme})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BResumen);
    buttons->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // Choosing a grid row moves the TDecl_juradas cursor to that declaration, so deleting or
    // generating acts on the selected one.
    connect(DBGrid1, &QTableWidget::itemSelectionChanged, this,
            &TFDeclaraciones_Mensuales::rowChosen);
    connect(BitBtn2, &QPushButton::clicked, this, &TFDeclaraciones_Mensuales::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFDeclaraciones_Mensuales::BitBtn3Click);
    connect(BBGenInforme, &QPushButton::clicked, this,
            &TFDeclaraciones_Mensuales::BBGenInformeClick);
    connect(BResumen, &QPushButton::clicked, this, &TFDeclaraciones_Mensuales::BResumenClick);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

void TFDeclaraciones_Mensuales::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormActivate();
}

void TFDeclaraciones_Mensuales::FormActivate() {
    common::runReported(dm_.dialogs(), [this] { showDeclarations(); });
    // enableButtons runs after its own runReported, so the buttons are updated even when listing
    // failed. If hasDeclarations throws, both buttons end up disabled.
    enableButtons();
}

void TFDeclaraciones_Mensuales::enableButtons() {
    bool any = false;
    common::runReported(dm_.dialogs(), [&] { any = DeclarationRules::of(dm_).hasDeclarations(); });
    BitBtn3->setEnabled(any);
    BBGenInforme->setEnabled(any);
}

void TFDeclaraciones_Mensuales::showDeclarations() {
    store::Table& t = *dm_.TDecl_juradas;
    // The loop below walks the table, so the current row's bookmark is saved first, or -1 when the
    // table is empty.
    const store::Table::Bookmark current = t.isEmpty() ? -1 : t.bookmark();
    // Blocking the grid keeps the row rebuild and selectRow from reaching rowChosen, which would
    // move the table cursor in the middle of the loop.
    const QSignalBlocker quiet(DBGrid1);
    DBGrid1->setRowCount(0);
    int currentRow = -1;
    for (t.first(); !t.eof(); t.next()) {
        const int row = DBGrid1->rowCount();
        DBGrid1->insertRow(row);
        for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
            auto* item =
                new QTableWidgetItem(t.field(QLatin1String(kColumns[c].field)).displayText());
            // Each cell carries its row's bookmark, so rowChosen can find the declaration from
            // whichever cell was selected.
            item->setData(Qt::UserRole, QVariant::fromValue(t.bookmark()));
            if (c >= 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            DBGrid1->setItem(row, c, item);
        }
        if (t.bookmark() == current) currentRow = row;
    }
    // The cursor goes back to the saved row, and the grid selects that row. When the saved row was
    // not found in the loop, the grid selects its first row and the table moves to its first
    // record, so selection and cursor agree. For example, if the current declaration was deleted,
    // row 0 is selected and t.first() runs.
    if (current >= 0) t.gotoBookmark(current);
    if (DBGrid1->rowCount() > 0) DBGrid1->selectRow(currentRow >= 0 ? currentRow : 0);
    if (currentRow < 0 && !t.isEmpty()) t.first();
}

void TFDeclaraciones_Mensuales::rowChosen() {
    const QList<QTableWidgetItem*> items = DBGrid1->selectedItems();
    if (items.isEmpty()) return;
    // All cells of a row hold the same bookmark, so the first selected item is enough.
    const auto bookmark = items.first()->data(Qt::UserRole).value<store::Table::Bookmark>();
    common::runReported(dm_.dialogs(), [&] { dm_.TDecl_juradas->gotoBookmark(bookmark); });
}

void TFDeclaraciones_Mensuales::BitBtn2Click() {
    // The rules receive the screen as its DeclarationScreens, so they can call back
    // acceptNewDeclaration and completePendingOperations.
    common::runReported(dm_.dialogs(), [this] { DeclarationRules::of(dm_).newDeclaration(*this); });
    // Whatever happened, no row may stay half inserted behind the screen.
    if (dm_.TDecl_juradas->isEditing()) dm_.TDecl_juradas->cancel();
    // The list and the buttons are rebuilt after any outcome, since a declaration may have been
    // added.
    common::runReported(dm_.dialogs(), [this] { showDeclarations(); });
    enableButtons();
}

void TFDeclaraciones_Mensuales::BitBtn3Click() {
    // The list is read again afterwards, so the grid no longer shows a row that was deleted.
    common::runReported(dm_.dialogs(), [this] { DeclarationRules::of(dm_).deleteDeclaration(); });
    common::runReported(dm_.dialogs(), [this] { showDeclarations(); });
    enableButtons();
}

void TFDeclaraciones_Mensuales::BBGenInformeClick() {
    bool movements = false;
    // If canGenerateForm returns false, or throws and the error is reported, `movements` stays
    // false and nothing opens.
    common::runReported(dm_.dialogs(),
                        [&] { movements = DeclarationRules::of(dm_).canGenerateForm(); });
    if (!movements) return;
    // The screen is held as a plain pointer that is not owned, and it is opened modally with exec.
    if (reportSelection_) {
        reportSelection_->exec();
        return;
    }
    dm_.dialogs().message(QString::fromUtf8(text::kCaption), QString::fromUtf8(kNotAvailable),
                          ports::Dialogs::Buttons::Ok);
}

void TFDeclaraciones_Mensuales::BResumenClick() {
    if (yearSummary_) {
        yearSummary_->exec();
        return;
    }
    dm_.dialogs().message(QString::fromUtf8(text::kCaption), QString::fromUtf8(kNotAvailable),
                          ports::Dialogs::Buttons::Ok);
}

// Callback for the rules: it opens the registered pending operations screen, or shows the
// not-available message when none is set.
void TFDeclaraciones_Mensuales::completePendingOperations() {
    if (pending_) {
        pending_->showModal(this);
        return;
    }
    dm_.dialogs().message(QString::fromUtf8(text::kCaption), QString::fromUtf8(kNotAvailable),
                          ports::Dialogs::Buttons::Ok);
}

// Only an explicit accept counts. "&Cancelar", closing the window, or a close forced by a dropped
// row all return false.
bool TFDeclaraciones_Mensuales::acceptNewDeclaration() {
    return alta_.exec() == QDialog::Accepted;
}

} // namespace declarations::ui
