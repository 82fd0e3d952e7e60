// SPDX-License-Identifier: GPL-3.0-or-later
// The search screen: criteria typed as the clerk types them, the grid and its totals, the
// operation shown whole, the duplicate printed without a printer and the results exported.
#include "search/ui/TFConsulta.h"
#include "fixtures/DeclarationData.h"
#include "fixtures/TestDatabase.h"
#include "reports/ui/QtReportPrinter.h"
#include "search/ManyMatches.h"
#include "search/OperationDetail.h"
#include "search/OperationSearch.h"
#include "search/SearchAgents.h"
#include "search/ui/FoundRowsModel.h"
#include "search/ui/TFVerOperacion.h"
#include "store/EngineError.h"
#include "store/TDModulo.h"
#include "ui_fixtures/ProgramUnderTest.h"
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using fixtures::control;

namespace {

// Agent 1 owns four operations; agent 2's repeats the plate and a party of the first and is
// never listed.
//  1  receipt 4711, pending,  10/03/2019, ABC-123, slip 0000000011, NÚÑEZ JOSÉ then PEREZ JUAN
//  2  receipt 4712, declared in 03/2019 (presented), 15/03/2019, AB123-CD, PEREZ JUAN
//  3  receipt 4713, annulled, 20/03/2019, XYZ-987, NÚÑEZ JOSÉ
//  6  receipt 4715, pending, 10/03/2019 (entered after 1), no plate, GARCÍA MÁRQUEZ ANA
std::vector<std::pair<QString, QByteArray>> rows() {
    // These rows differ from OperationSearchTest's: there is no operation 4 and no parties 4 or 5.
    // The links carry per-party tax for operation 1 (50.25 each), and the 03/2019 declaration is
    // marked presented.
    return {
        {"TAgentes", fixtures::kSearchAgents},
        {"TActividades", fixtures::kSearchActs},
        {"TOperaciones",
         fixtures::kOperationColumns +
             "1,1,,,4711,10/03/2019,N,10/03/2019,,0000000011,0000001,01,2015,,,,ABC,123,"
             "6700,0,100,1.5,50,0,100.5,0,0,100.5\n"
             "2,1,2019,3,4712,15/03/2019,N,15/03/2019,,12,0000005,,,,,,AB123,CD,10012.5,0,100,2,"
             "0,0,200.25,0,0,200.25\n"
             "3,1,,,4713,20/03/2019,S,20/03/2019,,,0000001,01,2015,,,,XYZ,987,66600,0,100,1.5,"
             "50,0,999,0,0,999\n"
             "5,2,,,4711,10/03/2019,N,10/03/2019,,0000000011,0000001,01,2015,,,,ABC,123,6700,0,"
             "100,1.5,50,0,100.5,0,0,100.5\n"
             "6,1,,,4715,10/03/2019,N,10/03/2019,,,0000005,,,,,,,,62.5,0,100,2,0,0,1.25,0,0,"
             "1.25\n"},
        {"TRetenidos", fixtures::kRetenidoColumns + "1,N\xC3\x9A\xC3\x91"
                                                    "EZ JOS\xC3\x89,C,20123456786,,,,,S\n"
                                                    "2,PEREZ JUAN,C,20111111112,,,,,S\n"
                                                    "3,GARC\xC3\x8D"
                                                    "A M\xC3\x81RQUEZ ANA,D,12345678,,,,,S\n"},
        {"TIntervinientes", "Operacion_id,Retenido_id,Acepto,Impuesto_x_parte,"
                            "Total_Impuesto_x_parte\n"
                            "1,1,S,50.25,50.25\n1,2,S,50.25,50.25\n2,2,S,,\n3,1,S,,\n5,1,S,,\n"
                            "6,3,S,,\n"},
        {"TDecl_juradas", "Agente_id,Anio,Anticipo,Rectificativa,Total_sujeto_retencion,"
                          "Total_retenido,Presentada\n1,2019,3,0,10012.5,200.25,S\n"}};
}

// Reads a PDF's text through pdftotext, as OperationSearchTest does; an empty string if it cannot
// run.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The rows are loaded into m.db before m.create() opens the module. The printer has no printer
// device, so duplicates go to a PDF, as the duplicate test shows.
class Consulta : public ::testing::Test {
protected:
    Consulta() {
        fixtures::loadDeclarationRows(m.db, rows());
        dm = &m.create();
        printer = std::make_unique<reports::QtReportPrinter>(
            *dm, nullptr, reports::QtReportPrinter::Devices::NoPrinter);
        screen = std::make_unique<search::ui::TFConsulta>(*dm, *printer);
        // Shown as a plain window: only the windows it opens are modal, for the driver.
        screen->setWindowModality(Qt::NonModal);
        screen->show();
    }
    // The screen is hidden while dm and printer still exist. screen, declared last, is also
    // destroyed before the objects it was built from.
    ~Consulta() override { screen->hide(); }

    // Column 1 of the grid is the receipt text, one entry per listed row.
    QStringList receipts() const {
        const QAbstractItemModel& model = *control<QTableView>(*screen, "DBGrid1").model();
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.index(r, 1).data().toString();
        return out;
    }
    QString totals() const { return control<QLabel>(*screen, "LTotales").text(); }
    // Types a criterion over what the field held and searches with Enter.
    void search(const char* field, const QString& text) {
        auto& e = control<QLineEdit>(*screen, QLatin1String(field));
        e.setFocus(Qt::OtherFocusReason);
        e.clear();
        QTest::keyClicks(&e, text);
        QTest::keyClick(&e, Qt::Key_Return);
    }
    void selectReceipt(const QString& receipt) {
        auto& grid = control<QTableView>(*screen, "DBGrid1");
        // A receipt that is not listed fails here and returns only from this helper, so the
        // calling test goes on.
        const int row = static_cast<int>(receipts().indexOf(receipt));
        ASSERT_GE(row, 0) << receipt.toStdString();
        grid.setCurrentIndex(grid.model()->index(row, 0));
    }

    fixtures::TestModule m;
    store::TDModulo* dm = nullptr;
    std::unique_ptr<reports::QtReportPrinter> printer;
    std::unique_ptr<search::ui::TFConsulta> screen;
};

// 302.00 is 100.50 + 200.25 + 1.25 without the annulled 999.00. The first row shows its eight
// columns: date, receipt, act, plate, first party, total, state and the period, which is empty for
// an annulled row.
TEST_F(Consulta, OpensOnTheNewestAndFindsByPlateAndNameWithTheirCountAndSum) {
    // Newest first; on one day the later entry first. Agent 2's operation never shows.
    EXPECT_EQ(receipts(), (QStringList{"0000004713", "0000004712", "0000004715", "0000004711"}));
    EXPECT_EQ(totals(), "4 operaciones    Total Retenido (sin las anuladas): $ 302.00");
    const QAbstractItemModel& model = *control<QTableView>(*screen, "DBGrid1").model();
    const QStringList first = {
        "20/03/2019", "0000004713", "0000001", "XYZ-987", QString::fromUtf8("NÚÑEZ JOSÉ"),
        "$ 999.00",   "Anulada",    ""};
    for (int c = 0; c < model.columnCount(); ++c)
        EXPECT_EQ(model.index(0, c).data().toString(), first[c]) << c;
    EXPECT_EQ(model.index(1, 6).data().toString(), "Declarada");
    EXPECT_EQ(model.index(1, 7).data().toString(), "03/2019");

    // A single match takes the singular "operación".
    search("EPatente", "abc");
    EXPECT_EQ(receipts(), QStringList{"0000004711"});
    EXPECT_EQ(totals(), QString::fromUtf8("1 operación    Total Retenido (sin las anuladas): "
                                          "$ 100.50"));
    // The plate is cleared by searching with it empty before the name is typed, so the two
    // criteria don't combine.
    search("EPatente", "");
    search("ENombre", "nunez");
    EXPECT_EQ(receipts(), (QStringList{"0000004713", "0000004711"}));
    EXPECT_EQ(totals(), "2 operaciones    Total Retenido (sin las anuladas): $ 100.50");
    // Criteria together, the state from its list.
    fixtures::choose(*screen, "CBEstado", "Anulada");
    fixtures::click(*screen, "BBuscar");
    EXPECT_EQ(receipts(), QStringList{"0000004713"});
    EXPECT_EQ(totals(), "1 operación    Total Retenido (sin las anuladas): $ 0.00");
    fixtures::click(*screen, "BLimpiar");
    EXPECT_EQ(control<QLineEdit>(*screen, "ENombre").text(), "");
    EXPECT_EQ(control<QComboBox>(*screen, "CBEstado").currentIndex(), 0);
}

// Each case first lists the two name matches, so the check that the list stays proves a rejected
// criterion changes nothing.
TEST_F(Consulta, AWrongFieldIsToldByItsNameAndTakesTheFocusBack) {
    const struct {
        const char* field;
        const char* typed;
        const char* message;
    } cases[] = {
        {"EDesde", "31/02/2019", "Desde: la fecha debe ser válida y tener la forma dd/mm/aaaa."},
        {"EComprobante", "47a1", "N° Comprobante: ingrese sólo números, hasta 10 dígitos."},
        {"EPeriodo", "13/2019", "Período: debe tener la forma mm/aaaa."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        search("ENombre", "nunez");
        // The message box's title and text are set before the typing that raises it.
        m.dialogs.expect(QString::fromUtf8("Atención"), QString::fromUtf8(c.message));
        search(c.field, QString::fromUtf8(c.typed));
        EXPECT_EQ(screen->focusWidget(), &control<QLineEdit>(*screen, QLatin1String(c.field)));
        // What was listed stays.
        EXPECT_EQ(receipts(), (QStringList{"0000004713", "0000004711"}));
        // Cleared so the next case's search is not rejected for this field's bad value.
        control<QLineEdit>(*screen, QLatin1String(c.field)).clear();
    }
    // "Hasta" before "Desde" is told on "Hasta".
    control<QLineEdit>(*screen, "EDesde").setText("02/03/2019");
    m.dialogs.expect(QString::fromUtf8("Atención"),
                     "Hasta: la fecha no puede ser anterior a la de Desde.");
    search("EHasta", "01/03/2019");
    EXPECT_EQ(screen->focusWidget(), &control<QLineEdit>(*screen, "EHasta"));
}

// ModalDriver runs each queued callback on the next modal window, and done() tells whether all of
// them ran.
TEST_F(Consulta, EnterOnARowShowsTheOperationWholeAndReadOnly) {
    selectReceipt("0000004711");
    fixtures::ModalDriver modals;
    modals.then([](QWidget& w) {
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Consulta de Operación"));
        const std::pair<const char*, const char*> fields[] = {
            {"Fecha_operacion", "10/03/2019"},
            {"Numero_comprobante", "0000004711"},
            {"Numero_recibo", "0000000011"},
            {"Base_imponible", "$ 6 700.00"},
            {"Alicuota", "1.50"},
            {"Minimo", "$ 50.00"},
            {"Impuesto_sellos", "$ 100.50"},
            {"Total_impuesto_retenido", "$ 100.50"},
            {"Actividad", "0000001 - Transferencia"},
            {"Anio_fabricacion", "2015"},
            {"Patente", "ABC-123"}};
        for (const auto& [name, text] : fields) {
            auto& e = control<QLineEdit>(w, QLatin1String(name));
            EXPECT_EQ(e.text(), QString::fromUtf8(text)) << name;
            EXPECT_TRUE(e.isReadOnly()) << name;
        }
        EXPECT_EQ(control<QLabel>(w, "LEstado").text(), "Estado: Pendiente de declarar");
        EXPECT_EQ(control<QLabel>(w, "LDeclaracion").text(), "");
        auto& parties = control<QTableWidget>(w, "DBGrid1");
        ASSERT_EQ(parties.rowCount(), 2);
        EXPECT_EQ(parties.item(0, 0)->text(), QString::fromUtf8("NÚÑEZ JOSÉ"));
        EXPECT_EQ(parties.item(0, 2)->text(), "20123456786");
        EXPECT_EQ(parties.item(0, 7)->text(), "$ 50.25");
        EXPECT_EQ(parties.item(1, 0)->text(), "PEREZ JUAN");
        fixtures::click(w, "BitBtn1");
    });
    // Enter on the grid opens the viewer for the chosen row, operation 1.
    QTest::keyClick(&control<QTableView>(*screen, "DBGrid1"), Qt::Key_Return);
    EXPECT_TRUE(modals.done());

    // The state and the declaration of the others, as the same screen shows them.
    const struct {
        std::int64_t id;
        const char* state;
        const char* declaration;
    } cases[] = {
        {2, "Estado: Declarada en 03/2019",
         "Declaración Jurada 03/2019 - Rectificativa 0 - "
         "Presentada"},
        {3, "Estado: ANULADA", ""},
    };
    // The viewer is filled directly, so states are checked without opening it modally again.
    search::ui::TFVerOperacion& viewer = screen->viewer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        viewer.fill(search::readOperation(*dm, c.id));
        EXPECT_EQ(control<QLabel>(viewer, "LEstado").text(), QString::fromUtf8(c.state));
        EXPECT_EQ(control<QLabel>(viewer, "LDeclaracion").text(), QString::fromUtf8(c.declaration));
    }
    // Another agent's operation is never shown.
    EXPECT_THROW(search::readOperation(*dm, 5), store::EngineError);
}

TEST_F(Consulta, TheDuplicateOfTheChosenCopiesComesOutAsAPdfWithoutAPrinter) {
    selectReceipt("0000004713");
    fixtures::ModalDriver modals;
    modals.then([](QWidget& w) {
        // Both copies are offered checked by default, and the agent's copy is picked instead.
        EXPECT_TRUE(control<QRadioButton>(w, "RBAmbas").isChecked());
        control<QRadioButton>(w, "RBAgente").setChecked(true);
        fixtures::click(w, "BitBtn1");
    });
    const QString title = "Duplicado 0000004713 - Agente";
    // With no printer, the PDF is written under "impresiones" in the database folder, named after
    // the print title.
    const QString pdf =
        QDir(QDir(dm->databaseDirectory()).filePath("impresiones")).filePath(title + ".pdf");
    // The notice separates its lines with "\r" and shows the path with the platform's separators.
    m.dialogs.expect(QString::fromUtf8("Atención"),
                     QString::fromUtf8("No hay una impresora instalada.\r\"%1\" se guardó "
                                       "como PDF en:\r%2")
                         .arg(title, QDir::toNativeSeparators(pdf)));
    fixtures::click(*screen, "BDuplicado");
    EXPECT_TRUE(modals.done());
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("DUPLICADO")) << text.toStdString();
    EXPECT_TRUE(text.contains("Emitido el " + dm->clock().today().toString("dd/MM/yyyy")));
    EXPECT_TRUE(text.contains("ANULADO"));
    EXPECT_TRUE(text.contains("0000004713"));
    EXPECT_TRUE(text.contains("Para el Agente."));
    EXPECT_FALSE(text.contains("Para el/los Contribuyente/s."));

    // Both copies previewed, one after the other, as the printer would give them.
    selectReceipt("0000004711");
    // BitBtn2 previews instead of printing. The preview has two pages, one per copy, and is
    // rejected so nothing is saved.
    modals.then([](QWidget& w) { fixtures::click(w, "BitBtn2"); });
    modals.then([](QWidget& w) {
        EXPECT_EQ(w.windowTitle(), "Vista previa - Duplicado 0000004711");
        EXPECT_EQ(control<QLabel>(w, "LblPagina").text(), QString::fromUtf8("Página 1 de 2"));
        ASSERT_NE(qobject_cast<QDialog*>(&w), nullptr);
        qobject_cast<QDialog*>(&w)->reject();
    });
    fixtures::click(*screen, "BDuplicado");
    EXPECT_TRUE(modals.done());

    // Cancelled, nothing comes out.
    modals.then([](QWidget& w) { fixtures::click(w, "BitBtn3"); });
    fixtures::click(*screen, "BDuplicado");
    EXPECT_TRUE(modals.done());
    // Neither the preview nor the cancelled print wrote a file, so only the agent's copy from the
    // first step is in the folder.
    EXPECT_EQ(QDir(QFileInfo(pdf).path()).entryList(QDir::Files).size(), 1);
}

// Plate "AB" lists operations 2 and 1.
TEST_F(Consulta, ExportWritesTheListedRowsToTheFileChosenInASpanishDialog) {
    search("EPatente", "AB");
    ASSERT_EQ(receipts().size(), 2);
    QTemporaryDir out;
    const QString path = QDir(out.path()).filePath("placas");
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        ASSERT_NE(qobject_cast<QFileDialog*>(&w), nullptr);
        EXPECT_EQ(w.windowTitle(), "Exportar Operaciones");
        auto* box = w.findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        QPushButton* save = box->button(QDialogButtonBox::Save);
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->text(), "&Guardar");
        // The name written over the one offered.
        control<QLineEdit>(w, "fileNameEdit").setText(path);
        save->click();
    });
    // The name typed has no extension, so the export adds ".csv", and the notice names that path.
    m.dialogs.expect(
        QString::fromUtf8("Atención"),
        QString("Se exportaron 2 operaciones a %1.").arg(QDir::toNativeSeparators(path + ".csv")));
    fixtures::click(*screen, "BExportar");
    EXPECT_TRUE(modals.done());
    QFile f(path + ".csv");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4); // header, two rows, the empty rest after the last break
    EXPECT_TRUE(lines[0].startsWith("\xEF\xBB\xBF"
                                    "Fecha;"));
    EXPECT_TRUE(lines[1].startsWith("15/03/2019;0000004712;"));
    EXPECT_TRUE(lines[2].startsWith("10/03/2019;0000004711;"));
    EXPECT_TRUE(lines[2].contains(";100,50;pendiente;"));
}

// 5000 ids alternate between 2 and 1, even positions 2 and odd ones 1, so row 4999 is operation 1
// with receipt 4711.
TEST_F(Consulta, TheGridReadsOnlyThePagesItPaints) {
    // Many operations: the grid holds their keys and reads the rows a page at a time.
    std::vector<std::int64_t> many;
    for (int i = 0; i < 5000; ++i)
        many.push_back(i % 2 ? 1 : 2);
    search::ui::FoundRowsModel& model = screen->found();
    model.setFound(many);
    auto& grid = control<QTableView>(*screen, "DBGrid1");
    grid.viewport()->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 5000);
    // The first paint reads at most one page.
    EXPECT_LE(model.pagesRead(), 1);
    grid.scrollToBottom();
    grid.viewport()->repaint();
    // Scrolling to the end reads the last page too, with one page of slack, not the 5000 rows in
    // between.
    EXPECT_LE(model.pagesRead(), 3);
    EXPECT_EQ(model.index(4999, 1).data().toString(), "0000004711");
}

// A search that finds more than a page, over the operations of fixtures::manyMatchesRows.
class ConsultaCounting : public ::testing::Test {
protected:
    ConsultaCounting() {
        fixtures::loadDeclarationRows(m.db, fixtures::manyMatchesRows());
        dm = &m.create();
        printer = std::make_unique<reports::QtReportPrinter>(
            *dm, nullptr, reports::QtReportPrinter::Devices::NoPrinter);
        screen = std::make_unique<search::ui::TFConsulta>(*dm, *printer);
        screen->setWindowModality(Qt::NonModal);
        screen->show();
    }
    ~ConsultaCounting() override { screen->hide(); }

    // Clears the field first, since keyClicks appends, then searches with Enter.
    void searchName(const QString& text) {
        auto& e = control<QLineEdit>(*screen, "ENombre");
        e.setFocus(Qt::OtherFocusReason);
        e.clear();
        QTest::keyClicks(&e, text);
        QTest::keyClick(&e, Qt::Key_Return);
    }
    // The reference for a name search, found whole without the screen.
    search::Found expected(const char* name) {
        return search::find(dm->database(), store::Value(1), search::parseCriteria({.name = name}));
    }
    // The total is formatted by the field's own displayText, so it matches the screen's money text
    // exactly. The plural always applies because each search here finds more than one operation.
    QString totalsOf(const search::Found& f) {
        return QStringLiteral("%1 operaciones    Total Retenido (sin las anuladas): %2")
            .arg(f.ids.size())
            .arg(dm->TOperaciones->field(QStringLiteral("Total_impuesto_retenido"))
                     .displayText(store::Value(f.totalWithheld)));
    }
    QString totals() const { return control<QLabel>(*screen, "LTotales").text(); }
    // qWait processes events, which lets the screen's count go on. The loop gives it at most about
    // a thousand short waits.
    void waitForTheCount() {
        for (int i = 0; i < 1000 && screen->counting(); ++i)
            QTest::qWait(1);
        ASSERT_FALSE(screen->counting());
    }

    fixtures::TestModule m;
    store::TDModulo* dm = nullptr;
    std::unique_ptr<reports::QtReportPrinter> printer;
    std::unique_ptr<search::ui::TFConsulta> screen;
};

// The fixture gives every operation receipt 5000 + its id, which is how the first grid row is
// checked against the first id found.
TEST_F(ConsultaCounting, TheFirstPageShowsBeforeTheCountAndTheExactCountAndTotalAfter) {
    const search::Found all = expected("sosa");
    ASSERT_GT(all.ids.size(), search::SearchRun::kFirstPageRows);
    searchName("sosa");
    // The page is in the grid, its first row chosen, before the count has gone on.
    ASSERT_TRUE(screen->counting());
    const std::vector<std::int64_t>& shown = screen->found().ids();
    EXPECT_EQ(shown.size(), search::SearchRun::kFirstPageRows);
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), all.ids.begin()));
    // While counting, the totals label begins with "Contando...".
    EXPECT_TRUE(totals().startsWith(QStringLiteral("Contando..."))) << totals().toStdString();
    auto& grid = control<QTableView>(*screen, "DBGrid1");
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(grid.model()->index(0, 1).data().toString(), search::receiptText(5000 + all.ids[0]));

    waitForTheCount();
    EXPECT_EQ(screen->found().ids(), all.ids);
    EXPECT_EQ(totals(), totalsOf(all));
    // Every row past the first page reads as any other, and so do rows counted after their
    // page was read while it was short.
    const auto allRowsRead = [&] {
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            if (grid.model()->index(r, 1).data().toString() !=
                search::receiptText(5000 + all.ids[static_cast<std::size_t>(r)]))
                return r;
        return -1;
    };
    EXPECT_EQ(allRowsRead(), -1);
    // The count kept the row chosen.
    EXPECT_EQ(grid.currentIndex().row(), 0);
    search::ui::FoundRowsModel& model = screen->found();
    // A short list is set and its last row read before the rest is appended. Rows added after a
    // page was read short must read correctly too.
    model.setFound({all.ids.begin(), all.ids.begin() + 100});
    EXPECT_FALSE(model.index(99, 1).data().toString().isEmpty());
    model.appendFound(std::span(all.ids).subspan(100));
    EXPECT_EQ(allRowsRead(), -1);
}

// The first search is still counting when the second starts, and its later slices must not change
// the second's rows or totals.
TEST_F(ConsultaCounting, ANewSearchDuringTheCountShowsOnlyItsOwnResults) {
    const struct {
        const char* what;
        const char* name;
    } cases[] = {
        // Found whole at once: the old count must not add to it afterwards.
        {"a search complete at once", "rareza"},
        // Counting in its turn: its rows alone, in its order.
        {"a search that counts too", "mediana"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        searchName("sosa");
        ASSERT_TRUE(screen->counting());
        // Lets the old count run about one slice before it is replaced.
        QTest::qWait(1); // a slice or so of the count
        searchName(c.name);
        waitForTheCount();
        const search::Found f = expected(c.name);
        EXPECT_EQ(screen->found().ids(), f.ids);
        EXPECT_EQ(totals(), totalsOf(f));
    }
}

TEST(ConsultaInProgram, TheEntryBesideOperacionesOpensTheSearchOverTheAgentsOperations) {
    // The program starts over its own database built from the same rows.
    fixtures::ProgramUnderTest p(
        [](fixtures::TestDatabase& db) { fixtures::loadDeclarationRows(db, rows()); });
    // It is enabled with its menu, once the database is open and an agent exists.
    EXPECT_TRUE(p.entry("DeclaracionesJuradas1").isEnabled());
    fixtures::ModalDriver modals;
    modals.then([](QWidget& w) {
        EXPECT_EQ(w.windowTitle(), "Consulta de Operaciones");
        // Four rows: agent 2's operation is not listed.
        EXPECT_EQ(control<QTableView>(w, "DBGrid1").model()->rowCount(), 4);
        // The search opens with the receipt field focused.
        EXPECT_EQ(w.focusWidget(), &control<QLineEdit>(w, "EComprobante"));
        fixtures::click(w, "BitBtn1");
    });
    p.entry("ConsultarOperaciones1").trigger();
    EXPECT_TRUE(modals.done());
}

} // namespace
