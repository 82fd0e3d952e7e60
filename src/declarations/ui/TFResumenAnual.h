// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "declarations/YearSummary.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <map>
#include <optional>

class QComboBox;
class QPushButton;
class QTableWidget;

namespace ports {
class Printer;
}
namespace store {
class Database;
class TDModulo;
} // namespace store

namespace declarations::ui {

class YearChartView;

// "Resumen Anual": the agent's year month by month, with its chart, on paper and as two
// spreadsheet files.
class TFResumenAnual : public QDialog {
public:
    // Reads the months whose export file was written.
    using ExportMarks =
        std::function<std::map<int, QDate>(store::Database&, int agentId, int year)>;

    TFResumenAnual(store::TDModulo& dm, ports::Printer& printer, QWidget* parent = nullptr);

    void setExportMarks(ExportMarks marks) { marks_ = std::move(marks); }

    // Runs each time the screen is shown: the years are read again, the chosen one kept.
    void FormActivate();
    void AnioChange();    // a year chosen
    void ImprimirClick(); // "&Imprimir"
    void ExportarClick(); // "E&xportar"

    const std::optional<YearSummary>& shown() const { return summary_; }
    YearChartView& chart() { return *Chart1; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showYear(int year);
    void showTable();

    store::TDModulo& dm_;
    ports::Printer& printer_;
    ExportMarks marks_;
    std::optional<YearSummary> summary_;
    QComboBox* CBAnio;
    QTableWidget* DBGrid1;
    YearChartView* Chart1;
    QPushButton* BImprimir;
    QPushButton* BExportar;
    QPushButton* BVolver;
};

} // namespace declarations::ui
