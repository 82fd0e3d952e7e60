// SPDX-License-Identifier: GPL-3.0-or-later
// The year summary screen driven offscreen: the years, the table and the chart of the chosen
// one, its printed page and its two spreadsheet files; and the button of the declarations
// screen that opens it.
#include "declarations/ui/TFResumenAnual.h"

#include "declarations/ui/TFAlta_Declaraciones_Juradas.h"
#include "declarations/ui/TFDeclaraciones_Mensuales.h"
#include "declarations/ui/YearChartView.h"
#include "fixtures/DeclarationData.h"
#include "fixtures/YearData.h"
#include "ports/Printer.h"
#include "reports/ReportTestSupport.h"
#include "store/TDModulo.h"
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using fixtures::click;
using fixtures::control;

namespace {

// Keeps what would be previewed.
struct KeptPrinter : ports::Printer {
    // Records the document and reports success. preview below only records, and the tests read
    // previewed.
    bool print(const reports::Document& d) override {
        printed.push_back(d);
        return true;
    }
    void preview(const reports::Document& d) override { previewed.push_back(d); }
    std::vector<reports::Document> printed, previewed;
};

// The module uses yearRows with 15 Jan 2020 as its date. The export-mark callback records each
// (agent, year) it is asked for. It returns a mark for month 1, dated 7 Feb 2019, only when the
// year is 2019. printer and asked are declared before screen, so both exist when screen is built
// and when the callback first runs.
struct Resumen : fixtures::DeclarationModule {
    Resumen() : DeclarationModule(fixtures::yearRows(), QDate(2020, 1, 15)), screen(*dm, printer) {
        screen.setExportMarks([this](store::Database&, int agent, int year) {
            asked.emplace_back(agent, year);
            return year == 2019 ? std::map<int, QDate>{{1, QDate(2019, 2, 7)}}
                                : std::map<int, QDate>{};
        });
        // Gives the screen a fixed size, so the chart layout checked below is computed within a
        // known area.
        screen.resize(1000, 720);
    }
    // Reads every column of a row and uses an empty string where a cell has no item. The Total
    // row's blank Estado and Exportado therefore compare as "".
    QStringList line(int row) {
        auto& grid = control<QTableWidget>(screen, "DBGrid1");
        QStringList out;
        for (int c = 0; c < grid.columnCount(); ++c)
            out << (grid.item(row, c) ? grid.item(row, c)->text() : QString());
        return out;
    }
    KeptPrinter printer;
    std::vector<std::pair<int, int>> asked;
    declarations::ui::TFResumenAnual screen;
};

TEST(TFResumenAnual, ShowsTheChosenYearInTheTableAndTheChart) {
    Resumen r;
    // FormActivate fills the years and the table here, since the screen is never shown.
    r.screen.FormActivate(); // as showing it runs it
    auto& years = control<QComboBox>(r.screen, "CBAnio");
    // Three years are listed, newest first, from 2020 down to 2018. The year preselected is 2020.
    ASSERT_EQ(years.count(), 3);
    EXPECT_EQ(years.itemText(0), "2020");
    EXPECT_EQ(years.itemText(2), "2018");
    EXPECT_EQ(years.currentText(), "2020");
    fixtures::choose(r.screen, "CBAnio", "2019");
    ASSERT_TRUE(r.screen.shown());
    EXPECT_EQ(r.screen.shown()->year, 2019);
    // Choosing 2019 asks the export marks for agent 1 and that year.
    EXPECT_EQ(r.asked.back(), std::make_pair(1, 2019));

    auto& grid = control<QTableWidget>(r.screen, "DBGrid1");
    QStringList titles;
    for (int c = 0; c < grid.columnCount(); ++c)
        titles << grid.horizontalHeaderItem(c)->text();
    EXPECT_EQ(titles,
              (QStringList{"Mes", "Oper./Anul.", "Base Imponible", "Impuesto Sellos", "Intereses",
                           "Recargo x Mora", "Total Retenido", "Estado", "Exportado"}));
    // The Exportado date is the mark the fixture returns for month 1 of 2019. Oper./Anul. shows
    // operations and annulments together as "2 / 1".
    EXPECT_EQ(r.line(0), (QStringList{"Enero", "2 / 1", "$ 1 000.50", "$ 10.25", "$ 1.50", "$ 0.75",
                                      "$ 12.50", "Declarada (+1 pend.)", "07/02/2019"}));
    // March has no export mark, so Exportado reads "No".
    EXPECT_EQ(r.line(2), (QStringList{"Marzo", "2 / 1", "$ 100.12", "$ 1.12", "$ 0.00", "$ 0.00",
                                      "$ 1.12", "Pendiente", "No"}));
    EXPECT_EQ(r.line(4).at(7), "Sin operaciones");
    // Row 12 follows the twelve months and sums them, for example 7 / 3 operations and annulments.
    // Estado and Exportado stay blank.
    EXPECT_EQ(r.line(12), (QStringList{"Total", "7 / 3", "$ 1 438.12", "$ 14.75", "$ 1.50",
                                       "$ 0.75", "$ 17.00", "", ""}));

    // The chart on the screen draws each month's "Total Retenido" of the table.
    const auto layout = r.screen.chart().shownLayout();
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->bars.size(), 12u);
    // Each bar's value, formatted with amountText, must equal that month's Total Retenido text in
    // column 6.
    for (int row = 0; row < 12; ++row) {
        const QString shown = r.line(row).at(6);
        EXPECT_EQ(reports::amountText(layout->bars[static_cast<std::size_t>(row)].value), shown)
            << row;
    }
    EXPECT_EQ(layout->previous.size(), 12u);
    EXPECT_TRUE(r.screen.chart().rect().contains(layout->monthsPlot.toRect()));
}

TEST(TFResumenAnual, PrintsOnePageAndExportsTwoFiles) {
    Resumen r;
    r.screen.FormActivate(); // as showing it runs it
    fixtures::choose(r.screen, "CBAnio", "2019");
    click(r.screen, "BImprimir");
    // BImprimir goes to preview, not to print, so the page is taken from previewed.
    ASSERT_EQ(r.printer.previewed.size(), 1u);
    const reports::Document& page = r.printer.previewed.front();
    EXPECT_EQ(page.title, "Resumen Anual 2019");
    ASSERT_EQ(page.pages.size(), 1u);
    const QStringList texts = reporttest::pageTexts(page, 0);
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Agente: REGISTRO SECCIONAL N° 1    C.U.I.T.: "
                                                 "20000000001")));
    EXPECT_TRUE(texts.contains("Fecha: 15/01/2020"));

    QTemporaryDir out;
    const QString path = QDir(out.path()).filePath("anual");
    fixtures::ModalDriver modals;
    // The file name is typed without an extension. The export writes two files, adding ".csv" and
    // "_actividades.csv" to it.
    modals.then([&](QWidget& w) {
        ASSERT_NE(qobject_cast<QFileDialog*>(&w), nullptr);
        EXPECT_EQ(w.windowTitle(), "Exportar Resumen Anual");
        control<QLineEdit>(w, "fileNameEdit").setText(path);
        w.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
    });
    r.dialogs.expect(QString::fromUtf8("Atención"),
                     QString::fromUtf8("Se exportó el resumen del año 2019 a %1 y su detalle por "
                                       "actividad a %2.")
                         .arg(QDir::toNativeSeparators(path + ".csv"),
                              QDir::toNativeSeparators(path + "_actividades.csv")));
    click(r.screen, "BExportar");
    EXPECT_TRUE(modals.done());
    QFile table(path + ".csv"), acts(path + "_actividades.csv");
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    ASSERT_TRUE(acts.open(QIODevice::ReadOnly));
    // Lines end in "\r\n", so splitting on '\n' leaves a '\r' on each line and an empty piece
    // after the last one.
    const QList<QByteArray> lines = table.readAll().split('\n');
    ASSERT_EQ(lines.size(), 15);
    // The table file begins with the UTF-8 byte order mark, followed by a semicolon-separated
    // header.
    EXPECT_TRUE(lines[0].startsWith("\xEF\xBB\xBF"
                                    "Año;Mes;"));
    // Amounts use a decimal comma. The grid's "2 / 1" becomes two fields, 2;1.
    EXPECT_EQ(lines[3], "2019;Marzo;2;1;100,12;1,12;0,00;0,00;1,12;Pendiente;No\r");
    const QList<QByteArray> actLines = acts.readAll().split('\n');
    ASSERT_EQ(actLines.size(), 9); // header, seven acts, the end of the last line
    EXPECT_TRUE(actLines[1].startsWith("2019;000000A;COMPRAVENTA;2;8,50;"));
    table.close();
    acts.close();

    // Again onto the same name, for 2018: the dialog's own question covers the table's file;
    // the breakdown beside it is asked about, and No leaves both files as they were.
    QFile::remove(path + ".csv");
    fixtures::choose(r.screen, "CBAnio", "2018");
    modals.then([&](QWidget& w) {
        control<QLineEdit>(w, "fileNameEdit").setText(path + ".csv");
        w.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
    });
    r.dialogs.expect(QString::fromUtf8("Atención"),
                     QString::fromUtf8("El archivo %1 ya existe. ¿Desea reemplazarlo?")
                         .arg(QDir::toNativeSeparators(path + "_actividades.csv")),
                     ports::Dialogs::Answer::No);
    click(r.screen, "BExportar");
    EXPECT_TRUE(modals.done());
    // Answering No writes neither file. The ".csv" stays absent, and the breakdown still holds
    // 2019's line.
    EXPECT_FALSE(QFile::exists(path + ".csv"));
    ASSERT_TRUE(acts.open(QIODevice::ReadOnly));
    EXPECT_TRUE(acts.readAll().contains("2019;000000A;COMPRAVENTA;2;8,50;"));
}

TEST(TFResumenAnual, OpensFromTheDeclarationsScreen) {
    Resumen r;
    declarations::ui::TFAlta_Declaraciones_Juradas alta(*r.dm);
    declarations::ui::TFDeclaraciones_Mensuales declaraciones(*r.dm, alta);
    // setYearSummary hands the declarations screen the year summary that BResumen opens. The
    // handler then checks that the modal shown is that same widget, preset to 2020.
    declaraciones.setYearSummary(&r.screen);
    auto& button = control<QPushButton>(declaraciones, "BResumen");
    EXPECT_EQ(button.text(), "&Resumen Anual");
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        EXPECT_EQ(&w, &r.screen);
        EXPECT_EQ(w.windowTitle(), "Resumen Anual");
        EXPECT_EQ(control<QComboBox>(w, "CBAnio").currentText(), "2020");
        click(w, "BVolver");
    });
    click(declaraciones, "BResumen");
    EXPECT_TRUE(modals.done());
}

} // namespace
