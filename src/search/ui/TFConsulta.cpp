// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/ui/TFConsulta.h"

#include "common/ui/ReportedAction.h"
#include "common/ui/ScreenControls.h"
#include "common/ui/SpanishFileDialog.h"
#include "ports/Printer.h"
#include "search/OperationSearch.h"
#include "search/ui/FoundRowsModel.h"
#include "search/ui/TFDuplicado.h"
#include "search/ui/TFVerOperacion.h"
#include "store/EngineError.h"
#include "store/TDModulo.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace search::ui {

namespace {

// The operations' total withheld field formats every money text on this screen: the grid column,
// its width sample and the totals line.
const store::Field& moneyField(store::TDModulo& dm) {
    return dm.TOperaciones->field(QStringLiteral("Total_impuesto_retenido"));
}

const QString kAtencion = QStringLiteral("Atención");

// The count goes on between events in slices this short, so typing and scrolling never
// wait on it; the clock is read every so many operations met.
constexpr qint64 kSliceMs = 15;
// countSlice calls SearchRun::more with this many visits at a time and reads the clock between
// calls.
constexpr std::size_t kSliceVisits = 512;

} // namespace

// Builds the criteria group, the grid over a FoundRowsModel, the totals line and the action
// buttons; nothing is searched until the dialog is shown.
TFConsulta::TFConsulta(store::TDModulo& dm, ports::Printer& printer, QWidget* parent)
    : QDialog(parent), dm_(dm), printer_(printer) {
    setObjectName(QStringLiteral("TFConsulta"));
    setWindowTitle(QStringLiteral("Consulta de Operaciones"));
    setModal(true);

    auto* group = new QGroupBox(QStringLiteral("  Criterios de Búsqueda  "), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    // The last argument is the most characters each criterion accepts.
    EComprobante = criterion(group, "EComprobante", kFieldComprobante, 10);
    ERecibo = criterion(group, "ERecibo", kFieldRecibo, 10);
    EPatente = criterion(group, "EPatente", kFieldPatente, 14);
    EDocumento = criterion(group, "EDocumento", kFieldDocumento, 13);
    ENombre = criterion(group, "ENombre", kFieldNombre, 60);
    EActividad = criterion(group, "EActividad", kFieldActividad, 7);
    EPeriodo = criterion(group, "EPeriodo", kFieldPeriodo, 7);
    EPeriodo->setPlaceholderText(QStringLiteral("mm/aaaa"));
    EDesde = criterion(group, "EDesde", kFieldDesde, 10);
    EDesde->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    EHasta = criterion(group, "EHasta", kFieldHasta, 10);
    EHasta->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    CBEstado = new QComboBox(group);
    CBEstado->setObjectName(QStringLiteral("CBEstado"));
    CBEstado->addItems({QStringLiteral("(todos)"), QStringLiteral("Pendiente"),
                        QStringLiteral("Declarada"), QStringLiteral("Anulada")});
    // A combo box has no returnPressed, so eventFilter turns Enter on it into a search.
    CBEstado->installEventFilter(this);
    // byField_ maps each caption to its control, so BuscarClick can focus the field an InputError
    // names.
    byField_[QString::fromUtf8(kFieldEstado)] = CBEstado;
    BBuscar = common::makeButton(group, "BBuscar", QStringLiteral("&Buscar"),
                                 QStringLiteral("Busca las operaciones que cumplen los criterios"));
    BLimpiar = common::makeButton(group, "BLimpiar", QStringLiteral("&Limpiar"),
                                  QStringLiteral("Borra los criterios"));

    auto* grid = new QGridLayout(group);
    // Puts the caption in column col and its control in col + 1, spanning span columns; Nombre
    // spans three to fill the width of two pairs.
    const auto add = [&](int row, int col, const char* field, QWidget* control, int span = 1) {
        auto* l = new QLabel(QString::fromUtf8(field) + QLatin1Char(':'), group);
        l->setBuddy(control);
        grid->addWidget(l, row, col);
        grid->addWidget(control, row, col + 1, 1, span);
    };
    add(0, 0, kFieldComprobante, EComprobante);
    add(0, 2, kFieldRecibo, ERecibo);
    add(0, 4, kFieldPatente, EPatente);
    add(0, 6, kFieldDocumento, EDocumento);
    add(1, 0, kFieldNombre, ENombre, 3);
    add(1, 4, kFieldActividad, EActividad);
    add(1, 6, kFieldPeriodo, EPeriodo);
    add(2, 0, kFieldDesde, EDesde);
    add(2, 2, kFieldHasta, EHasta);
    add(2, 4, kFieldEstado, CBEstado);
    auto* searchButtons = new QHBoxLayout;
    searchButtons->addStretch();
    searchButtons->addWidget(BBuscar);
    searchButtons->addWidget(BLimpiar);
    // The search buttons take the place of a last control pair, in row 2, columns 6 and 7.
    grid->addLayout(searchButtons, 2, 6, 1, 2);
    // Only the control columns grow with the dialog; the caption columns keep their natural width.
    for (int c : {1, 3, 5, 7})
        grid->setColumnStretch(c, 1);

    // A page the grid cannot read is reported through the error dialog, once per search.
    model_ = new FoundRowsModel(
        dm_.database(), moneyField(dm_), [this](const QString& text) { dm_.dialogs().error(text); },
        this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(model_);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setTabKeyNavigation(false);
    DBGrid1->setWordWrap(false);
    DBGrid1->verticalHeader()->hide();
    // Uniform rows: the view never measures, and so never reads, rows it does not paint.
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    // Each figure column holds its widest figure; the first party takes what is left.
    const auto width = [this](const QString& widest) {
        return DBGrid1->fontMetrics().horizontalAdvance(widest) + 16;
    };
    // Sample widest texts per column, in kTitles order; each column gets the larger of the
    // sample's width plus 16 and its header's hint, and column 4, left empty here, stretches
    // instead.
    const QString widths[] = {QStringLiteral("28/12/2088"),
                              QStringLiteral("N° Comprobante"),
                              QStringLiteral("Actividad"),
                              QStringLiteral("WWW999-WWW999"),
                              QString(),
                              moneyField(dm_).displayText(store::Value(99999999.99)),
                              QStringLiteral("Declarada"),
                              QStringLiteral("Período")};
    for (int c = 0; c < static_cast<int>(std::size(widths)); ++c)
        if (!widths[c].isEmpty())
            DBGrid1->setColumnWidth(
                c, std::max(width(widths[c]), DBGrid1->horizontalHeader()->sectionSizeHint(c)));
    DBGrid1->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    DBGrid1->setMinimumHeight(220);
    // The filter turns Enter on the grid into Ver Operación.
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { VerClick(); });

    // Single-shot with no delay: each slice runs once control is back in the event loop, and
    // countSlice starts it again while a run remains.
    countTimer_ = new QTimer(this);
    countTimer_->setSingleShot(true);
    countTimer_->setInterval(0);
    connect(countTimer_, &QTimer::timeout, this, &TFConsulta::countSlice);

    LTotales = new QLabel(this);
    LTotales->setObjectName(QStringLiteral("LTotales"));

    BVer = common::makeButton(this, "BVer", QStringLiteral("Ver &Operación"),
                              QStringLiteral("Muestra la operación seleccionada"));
    BDuplicado = common::makeButton(this, "BDuplicado", QStringLiteral("Imprimir &Duplicado"),
                                    QStringLiteral("Imprime un duplicado del comprobante"));
    BExportar =
        common::makeButton(this, "BExportar", QStringLiteral("E&xportar"),
                           QStringLiteral("Guarda las operaciones listadas en una planilla"));
    BVolver = common::makeButton(this, "BitBtn1", QStringLiteral("&Volver"),
                                 QStringLiteral("Pantalla Anterior"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BVer);
    buttons->addWidget(BDuplicado);
    buttons->addWidget(BExportar);
    buttons->addStretch();
    buttons->addWidget(BVolver);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(LTotales);
    layout->addLayout(buttons);

    connect(BBuscar, &QPushButton::clicked, this, &TFConsulta::BuscarClick);
    // Clearing the criteria does not search again; the list stays until the next search.
    connect(BLimpiar, &QPushButton::clicked, this, [this] {
        for (QLineEdit* e : {EComprobante, ERecibo, EPatente, EDocumento, ENombre, EDesde, EHasta,
                             EActividad, EPeriodo})
            e->clear();
        CBEstado->setCurrentIndex(0);
        EComprobante->setFocus();
    });
    connect(BVer, &QPushButton::clicked, this, &TFConsulta::VerClick);
    connect(BDuplicado, &QPushButton::clicked, this, &TFConsulta::DuplicadoClick);
    connect(BExportar, &QPushButton::clicked, this, &TFConsulta::ExportarClick);
    connect(BVolver, &QPushButton::clicked, this, &QDialog::accept);

    // The operation viewer and the duplicate dialog are made once and reused for every selection.
    viewer_ = new TFVerOperacion(dm_, this);
    duplicado_ = new TFDuplicado(this);
    // Within a screen of 1024x768 with its window frame and the desktop's panel.
    resize(990, 640);
}

TFConsulta::~TFConsulta() = default;

QLineEdit* TFConsulta::criterion(QWidget* parent, const char* objectName, const char* field,
                                 int maxLength) {
    QLineEdit* e = common::makeEdit(parent, objectName, maxLength);
    byField_[QString::fromUtf8(field)] = e;
    // Enter in any criterion searches.
    connect(e, &QLineEdit::returnPressed, this, &TFConsulta::BuscarClick);
    return e;
}

void TFConsulta::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore; only a show made by the
    // program searches again.
    if (!event->spontaneous()) FormActivate();
}

void TFConsulta::hideEvent(QHideEvent* event) {
    // A count left going would hold its statement open on the data while other screens work.
    stopCount();
    QDialog::hideEvent(event);
}

void TFConsulta::FormActivate() {
    // The data may have changed since the screen last showed: the list is read again.
    BuscarClick();
    EComprobante->setFocus();
}

bool TFConsulta::eventFilter(QObject* watched, QEvent* event) {
    // Enter on the grid opens the selected operation, and Enter on the state combo searches; both
    // are consumed, and every other key passes on.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == DBGrid1) {
                VerClick();
                return true;
            }
            if (watched == CBEstado) {
                BuscarClick();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFConsulta::BuscarClick() {
    const TypedCriteria typed{
        EComprobante->text(), ERecibo->text(),
        EPatente->text(),     EDocumento->text(),
        ENombre->text(),      EDesde->text(),
        EHasta->text(),       EActividad->text(),
        EPeriodo->text(),     CBEstado->currentIndex() == 0 ? QString() : CBEstado->currentText()};
    Criteria criteria;
    try {
        criteria = parseCriteria(typed);
    } catch (const InputError& e) {
        dm_.dialogs().message(kAtencion, e.message(), ports::Dialogs::Buttons::Ok);
        // The message begins with the caption of the field it is about.
        for (const auto& [field, control] : byField_)
            if (e.message().startsWith(field + QLatin1Char(':'))) {
                control->setFocus();
                if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
            }
        // A wrong criterion leaves the previous list and any count going as they were.
        return;
    }
    // A search still counting gives way to the new one.
    stopCount();
    common::runReported(dm_.dialogs(), [&] {
        // The constructor finds at least the first page; the agent is the one current in TAgentes.
        auto run = std::make_unique<SearchRun>(
            dm_.database(), dm_.TAgentes->field(QStringLiteral("Agente_id")).value(), criteria);
        model_->setFound(run->ids());
        // Done already: the totals are final, and an empty search is labelled as the newest
        // operations.
        if (run->done())
            showTotals(run->totalWithheld(), criteria.isEmpty());
        else {
            // Not done: the run is kept, and the timer carries the count on between events.
            run_ = std::move(run);
            showCounting();
            countTimer_->start();
        }
        // Selects the first row so that Ver and Duplicado have an operation without a click.
        if (model_->rowCount() > 0) {
            DBGrid1->selectionModel()->setCurrentIndex(model_->index(0, 0),
                                                       QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
            DBGrid1->scrollToTop();
        }
    });
}

bool TFConsulta::counting() const {
    return run_ != nullptr;
}

void TFConsulta::showCounting() {
    LTotales->setText(
        QStringLiteral("Contando...    %1 operaciones hasta ahora").arg(model_->rowCount()));
}

void TFConsulta::countSlice() {
    if (!run_) return;
    const bool ok = common::runReported(dm_.dialogs(), [this] {
        QElapsedTimer clock;
        clock.start();
        // The loop body is empty: each more() covers up to 512 operations and returns true once
        // done, so the slice ends when the run is done or 15 ms have passed, checked only between
        // calls.
        while (!run_->more(kSliceVisits) && clock.elapsed() < kSliceMs) {
        }
    });
    // ok is what runReported returned; false ends the count.
    takeCounted(ok);
    // takeCounted resets run_ when the run is done or has failed, so the timer restarts only for a
    // run still going.
    if (run_) countTimer_->start();
}

void TFConsulta::finishCount() {
    if (!run_) return;
    // The wait cursor covers the rest of the walk, which runs in one go on the event thread.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = common::runReported(dm_.dialogs(), [this] { run_->finish(); });
    QApplication::restoreOverrideCursor();
    takeCounted(ok);
}

void TFConsulta::takeCounted(bool ok) {
    // The model already holds the keys it was given, and only those beyond its size are appended:
    // with 64 held and 300 found, keys 64 to 299 are added; the min keeps subspan in range.
    const std::span<const std::int64_t> found(run_->ids());
    model_->appendFound(found.subspan(std::min(found.size(), model_->ids().size())));
    if (!ok) {
        // A failed count is dropped; the label gives the rows listed so far, with no total.
        stopCount();
        LTotales->setText(QStringLiteral("%1 operaciones (la cuenta no pudo completarse)")
                              .arg(model_->rowCount()));
    } else if (run_->done()) {
        // Passes false, so a count finished here shows the plain count, never the newest-only
        // wording.
        showTotals(run_->totalWithheld(), false);
        run_.reset();
    } else
        showCounting();
}

void TFConsulta::stopCount() {
    // Releasing the run closes its walk's statement; the label is left as it was.
    countTimer_->stop();
    run_.reset();
}

void TFConsulta::showTotals(double totalWithheld, bool onlyNewest) {
    const int count = model_->rowCount();
    QString line;
    // An empty search is capped at kNewestWhenEmpty (200) operations, so a full list of 200 reads
    // as the latest 200 rather than as all of them.
    if (onlyNewest && count >= kNewestWhenEmpty)
        line = QStringLiteral("Las últimas %1 operaciones").arg(count);
    else if (count == 1)
        line = QStringLiteral("1 operación");
    else
        line = QStringLiteral("%1 operaciones").arg(count);
    // The total comes from the run, not from the rows read, so it also covers operations never
    // painted.
    LTotales->setText(line + QStringLiteral("    Total Retenido (sin las anuladas): ") +
                      moneyField(dm_).displayText(store::Value(totalWithheld)));
}

// Warns and returns 0 when no row is current, or when its row is past the keys held.
std::int64_t TFConsulta::selectedOperation() {
    const QModelIndex at = DBGrid1->currentIndex();
    const std::int64_t id = at.isValid() ? model_->idAt(at.row()) : 0;
    if (id == 0)
        dm_.dialogs().message(kAtencion, QStringLiteral("Seleccione una operación de la lista."),
                              ports::Dialogs::Buttons::Ok);
    return id;
}

void TFConsulta::VerClick() {
    if (const std::int64_t id = selectedOperation()) viewer_->showOperation(id);
}

void TFConsulta::DuplicadoClick() {
    const std::int64_t id = selectedOperation();
    if (id == 0) return;
    // The receipt number as the grid shows it, from column 1 of the current row, for the dialog
    // and the preview title.
    const QString number =
        model_->index(DBGrid1->currentIndex().row(), 1).data(Qt::DisplayRole).toString();
    const TFDuplicado::Outcome outcome = duplicado_->ask(number);
    if (outcome == TFDuplicado::Cancelled) return;
    common::runReported(dm_.dialogs(), [&] {
        // The dialog's copy count decides how many documents are built, dated today by the
        // module's clock.
        std::vector<reports::Document> copies =
            reports::duplicateReceipt(dm_, id, dm_.clock().today(), duplicado_->copies());
        if (outcome == TFDuplicado::Print) {
            printer_.printCopies(copies);
            return;
        }
        // One preview of every copy, in the order the printer would give them.
        reports::Document shown = copies.front();
        if (copies.size() > 1) shown.title = QStringLiteral("Duplicado ") + number;
        for (std::size_t i = 1; i < copies.size(); ++i)
            shown.pages.insert(shown.pages.end(), copies[i].pages.begin(), copies[i].pages.end());
        printer_.preview(shown);
    });
}

void TFConsulta::ExportarClick() {
    // The file holds every operation found, not only those counted so far.
    finishCount();
    if (model_->ids().empty()) {
        dm_.dialogs().message(kAtencion,
                              QStringLiteral("No hay operaciones listadas para exportar."),
                              ports::Dialogs::Buttons::Ok);
        return;
    }
    QString path = common::chooseCsvFile(this, QStringLiteral("Exportar Operaciones"),
                                         QStringLiteral("operaciones.csv"));
    if (path.isEmpty()) return;
    // Adds .csv only when the chosen path has no suffix and names no existing file: "planilla"
    // becomes "planilla.csv", while "datos.txt" and an existing "informe" stay as chosen.
    if (!path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) && !QFileInfo(path).exists() &&
        QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    // The success message follows only when runReported returns true; it gives the count and the
    // path in the platform's separators.
    if (common::runReported(dm_.dialogs(),
                            [&] { writeCsvFile(dm_.database(), model_->ids(), path); }))
        dm_.dialogs().message(kAtencion,
                              QStringLiteral("Se exportaron %1 operaciones a %2.")
                                  .arg(model_->ids().size())
                                  .arg(QDir::toNativeSeparators(path)),
                              ports::Dialogs::Buttons::Ok);
}

} // namespace search::ui
