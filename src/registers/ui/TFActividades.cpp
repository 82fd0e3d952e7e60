// SPDX-License-Identifier: GPL-3.0-or-later
#include "registers/ui/TFActividades.h"

#include "common/ui/ScreenControls.h"
#include "common/ui/ScreenParts.h"
#include "reports/ui/Previews.h"
#include "store/TDModulo.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace registers::ui {

namespace {

// The captions of a panel, one per entry of TFActividades::fields() and in the same order;
// makePanel takes the caption and the column with the same index i, so a new column needs its
// caption here at the same position.
const char* const kLabels[] = {"Código Actividad:",      "Alicuota:",     "Descripción",
                               "Div. entre Partes:",     "Mínimo Legal:", "Período Vigencia Desde:",
                               "Período Vigencia Hasta:"};

// One row of the list: a framed panel of read-only fields, named after their columns.
QWidget* makePanel(QWidget* parent, int index) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("Panel%1").arg(index));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    const QStringList& fields = TFActividades::fields();
    for (int i = 0; i < fields.size(); ++i) {
        auto* label = new QLabel(QString::fromUtf8(kLabels[i]), panel);
        QWidget* value = nullptr;
        // The description is the only multi-line value: a read-only plain-text box of fixed
        // 48-pixel height instead of a line edit, and showRows tells the two kinds apart by their
        // class.
        if (fields[i] == QLatin1String("Descripcion")) {
            auto* text = new QPlainTextEdit(panel);
            text->setReadOnly(true);
            text->setFixedHeight(48);
            value = text;
        } else {
            auto* edit = new QLineEdit(panel);
            edit->setReadOnly(true);
            value = edit;
        }
        // showRows finds each value widget by this objectName, so it must equal the column name;
        // the search runs inside one panel, so the same names repeated in every panel do not
        // clash.
        value->setObjectName(fields[i]);
        // The values only display: no panel widget takes the keyboard focus.
        value->setFocusPolicy(Qt::NoFocus);
        // Code, rate and flag on the first line; the description below; minimum and periods
        // on the last line.
        static const int kRow[] = {0, 0, 1, 0, 2, 2, 2};
        static const int kCol[] = {0, 2, 0, 4, 0, 2, 4};
        grid->addWidget(label, kRow[i], kCol[i]);
        // The description's value spans five columns (1 to 5) of its own row, under the three
        // label and value pairs of the first line.
        if (fields[i] == QLatin1String("Descripcion"))
            grid->addWidget(value, kRow[i], kCol[i] + 1, 1, 5);
        else
            grid->addWidget(value, kRow[i], kCol[i] + 1);
    }
    return panel;
}

} // namespace

const QStringList& TFActividades::fields() {
    static const QStringList list = {
        QStringLiteral("Codigo_actividad"), QStringLiteral("Alicuota"),
        QStringLiteral("Descripcion"),      QStringLiteral("Divisible"),
        QStringLiteral("Minimo"),           QStringLiteral("Periodo_desde"),
        QStringLiteral("Periodo_hasta")};
    return list;
}

TFActividades::TFActividades(store::TDModulo& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("TFActividades"));
    setWindowTitle(QStringLiteral("Actividades"));
    setModal(true);

    DBCtrlGrid1 = new QWidget(this);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    auto* panels = new QVBoxLayout;
    // The kRowsShown panels are built once; scrolling only refills them from rows_, however many
    // rows the table has.
    for (int i = 0; i < kRowsShown; ++i) {
        panels_.push_back(makePanel(DBCtrlGrid1, i));
        panels->addWidget(panels_.back());
    }
    scroll_ = new QScrollBar(Qt::Vertical, DBCtrlGrid1);
    scroll_->setObjectName(QStringLiteral("DBCtrlGrid1Scroll"));
    // One page is a whole screen of kRowsShown rows, so a click in the trough moves by three rows.
    scroll_->setPageStep(kRowsShown);
    auto* gridLayout = new QHBoxLayout(DBCtrlGrid1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addLayout(panels);
    gridLayout->addWidget(scroll_);
    DBCtrlGrid1->setMinimumWidth(760);

    BVolver = common::makeButton(this, "BVolver", QStringLiteral("&Volver"),
                                 QStringLiteral("Pantalla Anterior"));
    BGenerarInforme =
        common::makeButton(this, "BGenerarInforme", QStringLiteral("&Generar Informe"),
                           QStringLiteral("Generar Informe Impreso"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BGenerarInforme);
    buttons->addStretch();
    buttons->addWidget(BVolver);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBCtrlGrid1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Every change of the bar's value, whether by dragging, the wheel or the keys, refills the
    // panels.
    connect(scroll_, &QScrollBar::valueChanged, this, [this] { showRows(); });
    connect(BVolver, &QPushButton::clicked, this, &QDialog::accept);
    connect(BGenerarInforme, &QPushButton::clicked, this, &TFActividades::BGenerarInformeClick);
}

void TFActividades::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring the window;
    // only a show by the program reads the rows again.
    if (event->spontaneous()) return;
    FormActivate();
    // Once the row is shown, which can change the screen's size.
    common::centreOnOwner(*this);
}

int TFActividades::firstRowShown() const {
    return scroll_->value();
}

void TFActividades::FormActivate() {
    // rows_ is rebuilt from scratch; when the table is closed it stays empty and every panel ends
    // hidden.
    rows_.clear();
    store::Table& t = *dm_.TActividades;
    if (t.isOpen()) {
        try {
            t.setFiltered(false);
            t.refresh();
            // The table's current row is remembered and gone back to after the walk, so the
            // position the rest of the program sees does not move.
            const store::Table::Bookmark current = t.bookmark();
            for (t.first(); !t.eof(); t.next()) {
                QStringList row;
                for (const QString& f : fields())
                    row << t.field(f).displayText();
                rows_.push_back(row);
            }
            t.gotoBookmark(current);
        } catch (const store::EngineError& e) {
            dm_.dialogs().error(e.message());
        }
    }
    // The top row can go as far as the row that puts the last row in the last panel: with 5 rows
    // the range is 0 to 2, top 2 showing rows 2, 3 and 4; with 3 rows or fewer it is 0 to 0.
    scroll_->setRange(0, std::max(0, rowCount() - kRowsShown));
    showRows();
}

void TFActividades::showRows() {
    const int top = scroll_->value();
    for (int i = 0; i < kRowsShown; ++i) {
        QWidget* panel = panels_[static_cast<std::size_t>(i)];
        const int row = top + i;
        // Panels past the last row are hidden, not blanked: with 2 rows the third panel
        // disappears.
        panel->setVisible(row < rowCount());
        if (row >= rowCount()) continue;
        const QStringList& values = rows_[static_cast<std::size_t>(row)];
        for (int f = 0; f < fields().size(); ++f) {
            // values[f] belongs to fields()[f], the order in which FormActivate built the row.
            QWidget* w = panel->findChild<QWidget*>(fields()[f]);
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                edit->setText(values[f]);
            else if (auto* text = qobject_cast<QPlainTextEdit*>(w))
                text->setPlainText(values[f]);
        }
    }
}

void TFActividades::wheelEvent(QWheelEvent* event) {
    // angleDelta is in eighths of a degree, 120 per usual wheel notch; a notch away from the user
    // (+120) gives one step and moves the top row up by one, and a delta under 120 gives 0 steps.
    const int steps = event->angleDelta().y() / 120;
    scroll_->setValue(scroll_->value() - steps);
    event->accept();
}

void TFActividades::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Down:
        // QScrollBar::setValue clamps to the range, so pressing past either end leaves the rows as
        // they are.
        scroll_->setValue(scroll_->value() + 1);
        return;
    case Qt::Key_Up:
        scroll_->setValue(scroll_->value() - 1);
        return;
    case Qt::Key_PageDown:
        scroll_->setValue(scroll_->value() + kRowsShown);
        return;
    case Qt::Key_PageUp:
        scroll_->setValue(scroll_->value() - kRowsShown);
        return;
    default:
        // Other keys keep the dialog's own handling; Escape closes it through reject.
        QDialog::keyPressEvent(event);
    }
}

void TFActividades::BGenerarInformeClick() {
    // After the preview returns, FormActivate below switches off any filter again and reads the
    // rows afresh.
    reports::previewActividades(dm_, this);
    // The screen becomes active again as the preview closes.
    FormActivate();
}

} // namespace registers::ui
