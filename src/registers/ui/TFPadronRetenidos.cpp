// SPDX-License-Identifier: GPL-3.0-or-later
#include "registers/ui/TFPadronRetenidos.h"

#include "common/ui/ReportedAction.h"
#include "common/ui/ScreenControls.h"
#include "common/ui/ScreenParts.h"
#include "registers/RegisterRules.h"
#include "registers/ui/TFContribuyentes.h"
#include "store/TDModulo.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace registers::ui {

namespace {

struct Column {
    const char* title;
    const char* field;
};
const Column kColumns[] = {{"Razón Social", "Razon_social"}, {"Tipo Doc.", "Tipo_doc"},
                           {"Número", "Cuit_doc"},           {"Domicilio", "Domicilio"},
                           {"Localidad", "Localidad"},       {"Cód. Postal", "Cp"}};

} // namespace

TFPadronRetenidos::TFPadronRetenidos(store::TDModulo& dm, TFContribuyentes& party, QWidget* parent)
    : QDialog(parent), dm_(dm), rules_(RegisterRules::of(dm)), party_(party) {
    setObjectName(QStringLiteral("TFPadronRetenidos"));
    setWindowTitle(QStringLiteral("VREL - Padrón de Retenidos"));
    setModal(true);

    QStringList titles;
    for (const Column& c : kColumns)
        titles << QString::fromUtf8(c.title);
    DBGrid1 = common::makeRecordGrid(this, "DBGrid1", titles);
    // Name, type, number (eleven digits, always whole), address, locality, postal code: within
    // an 800-pixel screen; a longer name or address is elided in its cell and the columns can
    // be widened.
    const int number = DBGrid1->fontMetrics().horizontalAdvance(QString(11, u'0')) + 12;
    common::fitColumns(*DBGrid1, {200, 0, number, 160, 120, 0});
    DBGrid1->setMinimumHeight(320);

    BNuevo = common::makeButton(this, "BNuevo", QStringLiteral("&Nuevo"),
                                QStringLiteral("Ingresa Nueva Persona Retenida"));
    BEliminar = common::makeButton(this, "BEliminar", QStringLiteral("&Eliminar"),
                                   QStringLiteral("Elimina Persona Retenida"));
    BModificar = common::makeButton(this, "BModificar", QStringLiteral("&Modificar"),
                                    QStringLiteral("Modifica los Datos del Retenido"));
    BVolver = common::makeButton(this, "BVolver", QStringLiteral("&Volver"),
                                 QStringLiteral("Vuelve a la Pantalla Anterior"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BNuevo, BEliminar, BModificar})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BVolver);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Moving the grid's cursor moves the table to the same row, so Modificar and Eliminar act on
    // the row the user sees; only the new row index is passed on.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int row) { rowChosen(row); });
    connect(BNuevo, &QPushButton::clicked, this, &TFPadronRetenidos::NuevoClick);
    connect(BEliminar, &QPushButton::clicked, this, &TFPadronRetenidos::EliminarClick);
    connect(BModificar, &QPushButton::clicked, this, &TFPadronRetenidos::ModificarClick);
    connect(BVolver, &QPushButton::clicked, this, &QDialog::accept);
}

void TFPadronRetenidos::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // only shows the program itself asks for reload the list, so a restore keeps the user's place.
    if (event->spontaneous()) return;
    FormActivate();
    // Once the row is shown, which can change the screen's size.
    common::centreOnOwner(*this);
}

// Deleting and changing need a current row; Nuevo is never disabled.
void TFPadronRetenidos::enableRowButtons(bool on) {
    BEliminar->setEnabled(on);
    BModificar->setEnabled(on);
}

void TFPadronRetenidos::FormActivate() {
    reload();
    enableRowButtons(hasRows());
}

// isEmpty is only asked of a table that is open, since the checks run in that order.
bool TFPadronRetenidos::hasRows() const {
    // The tables stay closed when maintenance could not open them again.
    return dm_.TRetenidos->isOpen() && !dm_.TRetenidos->isEmpty();
}

void TFPadronRetenidos::reload() {
    store::Table& t = *dm_.TRetenidos;
    // reloading_ silences rowChosen while the grid is rebuilt: setRowCount and setCurrentCell emit
    // currentCellChanged, and without the flag each of them would move the table.
    reloading_ = true;
    DBGrid1->setRowCount(0);
    rows_.clear();
    // While the table is inserting or editing, the walk with first and next is not run, so the
    // table is not moved off that row; the grid stays empty until the edit ends.
    if (!t.isEditing()) {
        // The table's current row is bookmarked before the walk, so it can be restored afterwards
        // and then selected in the grid.
        const store::Table::Bookmark current = t.bookmark();
        // A closed table, or a row that cannot be read, ends the list there and the user is
        // told why, rather than shown a register that looks empty.
        common::runReported(dm_.dialogs(), [&] {
            // The grid is sized from recordCount first; if the walk stops early, the count is cut
            // back afterwards to the rows actually read.
            DBGrid1->setRowCount(t.recordCount());
            int row = 0;
            for (t.first(); !t.eof(); t.next(), ++row) {
                // rows_ holds one bookmark per grid row, index for index, and rowChosen uses it to
                // move the table.
                rows_.push_back(t.bookmark());
                for (int col = 0; col < static_cast<int>(std::size(kColumns)); ++col) {
                    auto* item = new QTableWidgetItem(
                        t.field(QLatin1String(kColumns[col].field)).displayText());
                    if (col == 1) item->setTextAlignment(Qt::AlignCenter);
                    DBGrid1->setItem(row, col, item);
                }
            }
            // Returns the table to the row it was on before the walk, so listing never changes the
            // table's current row.
            t.gotoBookmark(current);
        });
        // Example: with recordCount 40 and a read that fails at row 25, rows_ holds 25 bookmarks
        // and the grid is cut to 25 rows.
        DBGrid1->setRowCount(static_cast<int>(rows_.size()));
        // When the bookmarked row was never reached, no cell is made current.
        const auto it = std::find(rows_.begin(), rows_.end(), current);
        if (it != rows_.end()) DBGrid1->setCurrentCell(static_cast<int>(it - rows_.begin()), 0);
    }
    reloading_ = false;
}

void TFPadronRetenidos::rowChosen(int row) {
    // -1 means the grid has no current cell; the upper bound keeps the index within rows_.
    if (reloading_ || row < 0 || row >= static_cast<int>(rows_.size())) return;
    store::Table& t = *dm_.TRetenidos;
    // A click in the list does not move the table off a row that is being inserted or edited.
    if (t.isEditing()) return;
    common::runReported(dm_.dialogs(),
                        [&] { t.gotoBookmark(rows_[static_cast<std::size_t>(row)]); });
}

void TFPadronRetenidos::NuevoClick() {
    try {
        // Appending puts the table in insert state before the party screen opens, so that screen
        // edits the new row. Abort returns without a message and an engine error is shown; in both
        // cases the screen is not opened.
        dm_.TRetenidos->append();
    } catch (const store::Abort&) {
        return;
    } catch (const store::EngineError& e) {
        dm_.dialogs().error(e.message());
        return;
    }
    // exec blocks until the party screen closes, which either posts or drops the row.
    party_.exec();
    reload();
    // This only enables the buttons: a first row that was cancelled leaves them as FormActivate
    // set them.
    if (hasRows()) enableRowButtons(true);
}

void TFPadronRetenidos::ModificarClick() {
    // The party screen edits whichever row the table is on, and rowChosen keeps that row in step
    // with the grid.
    party_.exec();
    reload();
}

void TFPadronRetenidos::EliminarClick() {
    try {
        // RegisterRules removes the current party; on an engine error the message is shown, and
        // the list is still reloaded so it matches the table.
        rules_.deleteParty();
    } catch (const store::EngineError& e) {
        dm_.dialogs().error(e.message());
    }
    reload();
    // This only disables the buttons, since a deletion cannot make an empty list non-empty.
    if (!hasRows()) enableRowButtons(false);
}

} // namespace registers::ui
