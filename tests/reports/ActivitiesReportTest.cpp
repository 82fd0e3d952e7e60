// SPDX-License-Identifier: GPL-3.0-or-later
// The activities listing: its columns and masks, its page for an empty table, its preview
// window, and tramvel-admin writing it as a PDF.
#include "ReportTestSupport.h"

#include "fixtures/AdminRun.h"
#include "fixtures/TestDatabase.h"
#include "reports/TQRDetActividades.h"
#include "reports/ui/PreviewWindow.h"
#include "reports/ui/Previews.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

using fixtures::AdminRun;
using reporttest::collapsed;
using reporttest::missingInOrder;
using reporttest::OpenTable;
using reporttest::pageTexts;
using reporttest::pdfPages;
using reporttest::pdfText;

namespace {

const QString kLong = QStringLiteral("TRANSFERENCIA DE DOMINIO DE AUTOMOVILES, RURALES Y PICK-UPS "
                                     "USADOS ADQUIRIDOS EN SUBASTA");

// Two acts of kind A and one of kind B: the table's order puts the kind first.
QByteArray threeActs() {
    return "Codigo_actividad,Descripcion,Alicuota,Minimo,Divisible,Carga_manual,Periodo_desde,"
           "Periodo_hasta,Tipo\n"
           "0000009,PRENDA,1,35.5,N,N,202401,,A\n"
           "0000001,\"" +
           kLong.toUtf8() +
           "\",2.5,1500,S,N,200001,202312,A\n"
           "0000002,RECONOCIMIENTO DE DEUDA,0.75,1234567.891,N,S,199901,,B\n";
}

QByteArray manyActs(int n) {
    QByteArray csv = "Codigo_actividad,Descripcion,Minimo,Periodo_desde,Tipo\n";
    for (int i = 1; i <= n; ++i)
        csv += QStringLiteral("%1,Acto %1,10,200001,A\n").arg(i, 7, 10, QChar(u'0')).toUtf8();
    return csv;
}

} // namespace

// Lays out a three-act table and checks that it fits one portrait page, that the column titles
// read in order, and that each row prints in the table's order with its masks applied.
TEST(ActivitiesReport, ListsEveryActInTheTablesOrderWithItsMasks) {
    fixtures::TestDatabase tdb;
    tdb.load("TActividades", threeActs());
    OpenTable t(tdb);
    reports::TQRDetActividades report(*t.table);
    // layout is given an explicit date rather than today's.
    const reports::Document doc = report.layout(QDate(2024, 1, 1));
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.orientation, QPageLayout::Portrait);

    // The column titles, line by line within each column, left to right.
    const QStringList texts = pageTexts(doc, 0);
    // The titles are found from the first "Código", so whatever the letterhead prints above them
    // does not shift the comparison.
    const qsizetype from = texts.indexOf("Código");
    ASSERT_GE(from, 0);
    // Two-line titles come back as one text per line, column by column. "Actividad " keeps its
    // trailing blank, so the list must match to the character.
    EXPECT_EQ(texts.mid(from, 15),
              QStringList({"Código", "Actividad ", "Div.", "Entre", "Partes", "Mínimo", "Legal",
                           "Alicuota", "Período", "Vigencia", "Desde", "Período", "Vigencia",
                           "Hasta", "Descripción"}));

    const QString text = pdfText(doc);
    // An empty result means every part was found in this order. The rows fix the masks: a Minimo
    // of 35.5 prints "$ 35.50" and 1234567.891 prints "$ 1 234 567.89", and an Alicuota of 1
    // prints "1.00%". A blank Periodo_hasta leaves nothing between the start period and the
    // description.
    EXPECT_EQ(missingInOrder(text, {"Gobierno de la Provincia", "Ministerio de Hacienda y Finanzas",
                                    "Dirección Provincial de Rentas",
                                    "Agente de Recaudación e Información de Impuesto de Sellos",
                                    "Página N°: 1", "Actividades",
                                    "0000001 S $ 1 500.00 2.50% 200001 202312 TRANSFERENCIA",
                                    "0000009 N $ 35.50 1.00% 202401 PRENDA",
                                    "0000002 N $ 1 234 567.89 0.75% 199901 RECONOCIMIENTO"}),
              "");
    // The long description wraps within its column and loses no word.
    const QString flat = collapsed(text);
    // Both sides are collapsed, so the line breaks from wrapping do not matter, but every word of
    // kLong must still be there.
    EXPECT_TRUE(flat.contains(collapsed(kLong))) << flat.toStdString();
}

// Nothing is loaded into the table, yet the layout must still give one page that carries the title
// and the column headings.
TEST(ActivitiesReport, AnEmptyTableStillPrintsOnePageWithItsHeader) {
    fixtures::TestDatabase tdb;
    OpenTable t(tdb);
    reports::TQRDetActividades report(*t.table);
    const QStringList pages = pdfPages(pdfText(report.layout(QDate(2024, 1, 1))));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(missingInOrder(pages[0], {"Actividades", "Código", "Descripción"}), "");
}

// The preview is modal and previewActividades blocks until it closes. The checks therefore run
// from a zero-delay timer that fires inside the modal loop. They record strings into seen, and the
// test compares them once the call returns.
TEST(ActivitiesReport, ThePreviewPagesZoomsAndSavesAsPdf) {
    fixtures::TestModule m;
    // Sixty acts spill onto a second page, whose last row is 0000060.
    m.db.load("TActividades", manyActs(60));
    store::TDModulo& dm = m.create();
    QTemporaryDir out;
    const QString saved = QDir(out.path()).filePath("actividades.pdf");
    QStringList seen;
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<reports::PreviewWindow*>(QApplication::activeModalWidget());
        // If no preview is open, a single entry is recorded so that the size assertion fails
        // instead of a null pointer being used.
        if (!window) {
            seen << "no preview window";
            return;
        }
        // findChild looks widgets up by object name, so renaming a widget in the window breaks
        // these lookups.
        const auto label = [window](const char* name) {
            return window->findChild<QLabel*>(name)->text();
        };
        const auto button = [window](const char* name) {
            return window->findChild<QPushButton*>(name);
        };
        seen << label("LblPagina");
        // On the first page the back button must be disabled ("0").
        seen << QString::number(button("BtnAnterior")->isEnabled());
        button("BtnSiguiente")->click();
        // After one step forward the label reads page 2 of 2, and the forward button is disabled
        // because there is no further page.
        seen << label("LblPagina") << QString::number(button("BtnSiguiente")->isEnabled());
        // It opens at page width; the next step up is a whole one.
        const double fitted = window->zoom();
        button("BtnAcercar")->click();
        seen << QString::number(window->zoom() > fitted) << label("LblZoom");
        button("BtnPrimera")->click();
        seen << label("LblPagina");
        // saveAs is called while page 1 is showing, yet the file must hold both pages. A true
        // result is recorded as "1".
        seen << QString::number(window->saveAs(saved));
        // Closing ends the modal loop, which lets previewActividades return.
        button("BtnCerrar")->click();
    });
    reports::previewActividades(dm, nullptr);
    // Eight entries mean the lambda ran to its end.
    ASSERT_EQ(seen.size(), 8);
    // The step above the fitted width, shown as a percentage.
    const QString zoomAfter = seen[5];
    // The exact step depends on the width fitted to the screen, so any of these steps is accepted.
    // It is then reused in the full comparison.
    EXPECT_TRUE(QStringList({"50 %", "75 %", "100 %", "125 %", "150 %"}).contains(zoomAfter));
    EXPECT_EQ(seen, QStringList({"Página 1 de 2", "0", "Página 2 de 2", "0", "1", zoomAfter,
                                 "Página 1 de 2", "1"}));
    const QStringList pages = pdfPages(reporttest::pdfFileText(saved));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[1].contains("Página N°: 2"));
    EXPECT_TRUE(pages[1].contains("0000060"));
}

// Checks that the preview window lies within the screen's available area and takes at least nine
// tenths of its height. It also checks that the page fills the viewport's width without a sideways
// scroll bar.
TEST(ActivitiesReport, ThePreviewFitsTheScreenAndOpensAtPageWidth) {
    // The offscreen screen is a small one (800 x 600).
    fixtures::TestModule m;
    m.db.load("TActividades", manyActs(3));
    store::TDModulo& dm = m.create();
    // area stays invalid and horizontalBar stays true unless the lambda runs, so a missing window
    // fails the assertions below.
    QRect area, window;
    int pageWidth = 0, viewportWidth = 0;
    bool horizontalBar = true;
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<reports::PreviewWindow*>(QApplication::activeModalWidget());
        if (!preview) return;
        // Widget sizes are read only after pending layout events are processed.
        QCoreApplication::processEvents(); // the layout settles
        area = preview->screen()->availableGeometry();
        window = preview->frameGeometry();
        auto* scroll = preview->findChild<QScrollArea*>("ScrollPagina");
        pageWidth = scroll->widget()->width();
        viewportWidth = scroll->viewport()->width();
        horizontalBar = scroll->horizontalScrollBar()->maximum() > 0; // nothing to scroll sideways
        preview->findChild<QPushButton*>("BtnCerrar")->click();
    });
    reports::previewActividades(dm, nullptr);
    ASSERT_TRUE(area.isValid());
    EXPECT_TRUE(area.contains(window)) << window.width() << "x" << window.height() << " in "
                                       << area.width() << "x" << area.height();
    // Integer arithmetic: with an available height of 600, the window must be at least 540 high.
    EXPECT_GE(window.height(), area.height() * 9 / 10);
    EXPECT_LE(pageWidth, viewportWidth);
    // For example, a viewport 780 wide needs a page between 702 and 780 wide.
    EXPECT_GE(pageWidth, viewportWidth * 9 / 10);
    EXPECT_FALSE(horizontalBar);
}

// The error is registered with the dialogs fixture before the call, and the preview of a closed
// table must raise exactly this Spanish message.
TEST(ActivitiesReport, APreviewOverAClosedTableIsToldInSpanish) {
    fixtures::TestModule m;
    store::TDModulo& dm = m.create();
    // The table is closed after the module is created, so the preview finds it closed rather than
    // missing.
    dm.TActividades->close();
    m.dialogs.expectError("No se puede imprimir Actividades: TActividades no está abierta.");
    reports::previewActividades(dm, nullptr);
}

// Runs the admin command over the three-act table. It checks the exit status, the one-line report
// with its page count, and the rows read back from the written PDF.
TEST(ActivitiesReport, AdminWritesTheReportAsAPdf) {
    fixtures::TestDatabase tdb;
    tdb.load("TActividades", threeActs());
    QTemporaryDir out;
    const QString pdf = QDir(out.path()).filePath("actos.pdf");
    const AdminRun run =
        fixtures::runAdmin({"informe", "actividades", "--dir", tdb.dir(), "--pdf", pdf});
    // The command's error output is printed if the status is not zero.
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(run.out),
              "Informe de actividades escrito en " + pdf + " (1 página)\n");
    EXPECT_EQ(missingInOrder(reporttest::pdfFileText(pdf),
                             {"Actividades", "0000001 S $ 1 500.00", "0000009 N $ 35.50",
                              "0000002 N $ 1 234 567.89"}),
              "");
}

// Every case must exit with status 1, and its error output must contain the expected message.
TEST(ActivitiesReport, AdminRefusesWhatItCannotDo) {
    fixtures::TestDatabase tdb;
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"informe", "actividades", "--dir", tdb.dir()}, "tramvel-admin: falta --pdf ARCHIVO.pdf"},
        {{"informe", "comprobantes", "--dir", tdb.dir(), "--pdf", "x.pdf"},
         "tramvel-admin: informe desconocido: comprobantes"},
        {{"informe", "operaciones", "--dir", tdb.dir(), "--pdf", "x.pdf"},
         "tramvel-admin: indique --anio y --mes, o --pendientes"},
        {{"informe", "operaciones", "--dir", tdb.dir(), "--pendientes", "--anio", "2007", "--pdf",
          "x.pdf"},
         "tramvel-admin: indique --anio y --mes, o --pendientes"},
        {{"informe", "actividades", "--dir", tdb.dir(), "--pdf", "/no/existe/x.pdf"},
         "tramvel-admin: No se pudo escribir el archivo /no/existe/x.pdf: la carpeta o el archivo "
         "no "
         "existe."},
    };
    for (const auto& c : cases) {
        const AdminRun run = fixtures::runAdmin(c.args);
        EXPECT_EQ(run.status, 1) << c.message;
        // contains is used, so only the message itself is checked and not the rest of the error
        // output.
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
    }
}
