// SPDX-License-Identifier: GPL-3.0-or-later
#include "declarations/ui/TFResumenAnual.h"

#include "common/ui/BusyCursor.h"
#include "common/ui/ReportedAction.h"
#include "common/ui/ScreenControls.h"
#include "common/ui/SpanishFileDialog.h"
#include "declarations/ExportMarks.h"
#include "declarations/ui/YearChartView.h"
#include "ports/Dialogs.h"
#include "ports/Printer.h"
#include "reports/YearSummaryReport.h"
#include "store/TDModulo.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace declarations::ui {

namespace {

// Title of the confirmation and result messages that ExportarClick shows.
const QString kAtencion = QStringLiteral("Atención");

} // namespace

// Export marks come from declarations::exportedMonths until setExportMarks replaces them. Nothing
// is read here; FormActivate fills the screen when it is shown.
TFResumenAnual::TFResumenAnual(store::TDModulo& dm, ports::Printer& printer, QWidget* parent)
    : QDialog(parent), dm_(dm), printer_(printer), marks_(&declarations::exportedMonths) {
    setObjectName(QStringLiteral("TFResumenAnual"));
    setWindowTitle(QStringLiteral("Resumen Anual"));
    setModal(true);

    auto* yearLabel = new QLabel(QStringLiteral("&Año :"), this);
    CBAnio = new QComboBox(this);
    CBAnio->setObjectName(QStringLiteral("CBAnio"));
    CBAnio->setMinimumContentsLength(6);
    yearLabel->setBuddy(CBAnio);
    auto* top = new QHBoxLayout;
    top->addWidget(yearLabel);
    top->addWidget(CBAnio);
    top->addStretch();

    DBGrid1 = common::makeRecordGrid(this, "DBGrid1", reports::summaryColumns());
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    // Thirteen rows: the month lines and then the total line, which showTable puts in row 12 in
    // bold.
    DBGrid1->setRowCount(13);
    // A table to read, not to fill: Tab leaves it for the buttons instead of walking its
    // hundred-odd cells; the arrows still move through it.
    DBGrid1->setTabKeyNavigation(false);
    // Thirteen lines and the titles; the total stays in sight even when the largest amounts
    // make the grid scroll sideways.
    DBGrid1->setFixedHeight(DBGrid1->horizontalHeader()->sizeHint().height() +
                            13 * DBGrid1->verticalHeader()->defaultSectionSize() +
                            style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                            2 * DBGrid1->frameWidth() + 2);

    Chart1 = new YearChartView(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));

    BImprimir = common::makeButton(this, "BImprimir", QStringLiteral("&Imprimir"),
                                   QStringLiteral("Imprime la tabla y el gráfico del año"));
    BExportar = common::makeButton(this, "BExportar", QStringLiteral("E&xportar"),
                                   QStringLiteral("Guarda la tabla y el detalle por actividad "
                                                  "como planillas CSV"));
    BVolver = common::makeButton(this, "BVolver", QStringLiteral("&Volver"),
                                 QStringLiteral("Pantalla Anterior"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BImprimir);
    buttons->addWidget(BExportar);
    buttons->addStretch();
    buttons->addWidget(BVolver);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addWidget(DBGrid1);
    layout->addWidget(Chart1, 1);
    layout->addLayout(buttons);
    resize(1000, 700);

    // The signal fires on every index change, including those made while the combo is refilled.
    // FormActivate blocks it there and calls AnioChange once itself.
    connect(CBAnio, &QComboBox::currentIndexChanged, this, [this] { AnioChange(); });
    connect(BImprimir, &QPushButton::clicked, this, &TFResumenAnual::ImprimirClick);
    connect(BExportar, &QPushButton::clicked, this, &TFResumenAnual::ExportarClick);
    connect(BVolver, &QPushButton::clicked, this, &QDialog::accept);
}

void TFResumenAnual::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Only a show by the program reads the years again.
    if (!event->spontaneous()) FormActivate();
}

void TFResumenAnual::FormActivate() {
    // The year shown now, or 0 when the combo is empty. It is looked up in the new list so that
    // the same year stays chosen.
    const int chosen = CBAnio->currentData().isValid() ? CBAnio->currentData().toInt() : 0;
    std::vector<int> years;
    // If the read does not finish, years stays empty and the combo ends up with no year, so the
    // table is emptied.
    common::runReported(dm_.dialogs(), [&] {
        years = yearsWithOperations(dm_.database(),
                                    dm_.TAgentes->field(QStringLiteral("Agente_id")).value());
    });
    {
        // Without the blocker, clear, every addItem and setCurrentIndex would each run AnioChange
        // and read a summary.
        const QSignalBlocker quiet(CBAnio);
        CBAnio->clear();
        for (const int y : years)
            CBAnio->addItem(QString::number(y), y);
        const int at = CBAnio->findData(chosen);
        // Example: with 2023 chosen and years {2021, 2022, 2023}, 2023 stays chosen. If 2023 is
        // gone, the first year is taken. With no years the index is -1 and nothing is current.
        CBAnio->setCurrentIndex(at >= 0 ? at : (years.empty() ? -1 : 0));
    }
    // This runs even when the index did not change, so each show reads the chosen year's figures
    // afresh.
    AnioChange();
}

void TFResumenAnual::AnioChange() {
    // With no year the summary is dropped, the grid and chart are emptied, and printing and export
    // are disabled.
    if (!CBAnio->currentData().isValid()) {
        summary_.reset();
        showTable();
        return;
    }
    showYear(CBAnio->currentData().toInt());
}

void TFResumenAnual::showYear(int year) {
    const common::BusyCursor busy;
    // The summary is reset before reading, so a failed read shows an empty screen and not the
    // previous year.
    summary_.reset();
    common::runReported(dm_.dialogs(), [&] {
        const store::Value agent = dm_.TAgentes->field(QStringLiteral("Agente_id")).value();
        // The agent id is read once and passed as an int to the marks reader and as a Value to
        // summarizeYear, which takes the marks as well.
        const std::map<int, QDate> marks =
            marks_(dm_.database(), static_cast<int>(agent.asInt()), year);
        summary_ = summarizeYear(dm_.database(), agent, year, marks);
    });
    showTable();
}

void TFResumenAnual::showTable() {
    // The buttons follow the summary; ImprimirClick and ExportarClick also check it themselves.
    const bool any = summary_.has_value();
    BImprimir->setEnabled(any);
    BExportar->setEnabled(any);
    // clearContents deletes the items but keeps the thirteen rows and the headers.
    DBGrid1->clearContents();
    if (!any) {
        Chart1->clear();
        return;
    }
    std::vector<QStringList> lines;
    for (const MonthRow& r : summary_->months)
        lines.push_back(reports::summaryLine(r));
    lines.push_back(reports::summaryTotalLine(*summary_));
    for (int row = 0; row < static_cast<int>(lines.size()); ++row) {
        for (int c = 0; c < static_cast<int>(lines[row].size()); ++c) {
            auto* item = new QTableWidgetItem(lines[row][c]);
            // Columns 1 to 6 are right-aligned; the other columns keep the default alignment.
            if (c >= 1 && c <= 6) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (row == 12) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            DBGrid1->setItem(row, c, item);
        }
    }
    Chart1->setSummary(*summary_);
    // The largest amounts widen the screen, as far as the monitor allows, before the grid
    // has to scroll.
    QHeaderView& header = *DBGrid1->horizontalHeader();
    // need is the width the grid wants: every column fitted to its text, plus the frame. Example:
    // the grid is 900 px wide, need is 1000, the dialog is 1000 and room is 1912, so the dialog
    // becomes min(1912, 1000 + 1000 - 900) = 1100 px wide.
    DBGrid1->resizeColumnsToContents();
    int need = 2 * DBGrid1->frameWidth() + 2;
    for (int c = 0; c < DBGrid1->columnCount(); ++c)
        need += header.sectionSize(c);
    // Without a screen, room is the current width, so the dialog does not grow.
    const int room = screen() ? screen()->availableGeometry().width() - 8 : width();
    if (need > DBGrid1->width() && width() < room)
        resize(std::min(room, width() + need - DBGrid1->width()), height());
    // After growing, a frame that passes the right edge of the screen is moved left by the
    // overflow, but never past the left edge. Example: right edge 2000, screen edge 1919, so the
    // dialog moves 81 px left.
    if (screen() && isVisible()) {
        const QRect area = screen()->availableGeometry();
        const int over = frameGeometry().right() - area.right();
        if (over > 0) move(std::max(area.left(), x() - over), y());
    }
}

void TFResumenAnual::ImprimirClick() {
    if (!summary_) return;
    common::runReported(dm_.dialogs(), [&] {
        store::Table& agent = *dm_.TAgentes;
        // The heading takes the name and CUIT from the current agent record and the date from the
        // data module's clock.
        const reports::SummaryHeading heading{agent.field(QStringLiteral("Razon_social")).asText(),
                                              agent.field(QStringLiteral("Cuit")).asText(),
                                              dm_.clock().today()};
        printer_.preview(reports::yearSummaryDocument(*summary_, heading));
    });
}

void TFResumenAnual::ExportarClick() {
    if (!summary_) return;
    // The suggested name carries the year, for example resumen_2023.csv.
    QString path = common::chooseCsvFile(this, QStringLiteral("Exportar Resumen Anual"),
                                         QStringLiteral("resumen_%1.csv").arg(summary_->year));
    if (path.isEmpty()) return;
    // ".csv" is added only to a name with no suffix that is not an existing file, so "enero"
    // becomes "enero.csv".
    if (QFileInfo(path).suffix().isEmpty() && !QFileInfo(path).exists())
        path += QStringLiteral(".csv");
    const QFileInfo info(path);
    // The breakdown file is named from the table's file: /x/resumen_2023.csv gives
    // /x/resumen_2023_actividades.csv.
    const QString actsPath =
        info.dir().filePath(info.completeBaseName() + QStringLiteral("_actividades.csv"));
    // The save dialog asked about the table's file only; the breakdown goes beside it.
    if (QFileInfo::exists(actsPath) &&
        dm_.dialogs().message(kAtencion,
                              QStringLiteral("El archivo %1 ya existe. ¿Desea reemplazarlo?")
                                  .arg(QDir::toNativeSeparators(actsPath)),
                              ports::Dialogs::Buttons::YesNo) != ports::Dialogs::Answer::Yes)
        return;
    // Both files are written in one reported action. If the first write fails, the second is not
    // tried, and the success message appears only when both are done.
    if (common::runReported(dm_.dialogs(), [&] {
            writeFile(path, tableCsv(*summary_));
            writeFile(actsPath, actsCsv(*summary_));
        }))
        dm_.dialogs().message(
            kAtencion,
            QStringLiteral("Se exportó el resumen del año %1 a %2 y su detalle "
                           "por actividad a %3.")
                .arg(summary_->year)
                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(actsPath)),
            ports::Dialogs::Buttons::Ok);
}

} // namespace declarations::ui
