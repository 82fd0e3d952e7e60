// SPDX-License-Identifier: GPL-3.0-or-later
// The report selection screen: the figures of the current declaration, the listing it
// previews, and the export screen it opens.
#include "reports/ui/TFGenerar_Informes.h"

#include "ReportTestSupport.h"
#include "fixtures/DeclarationData.h"
#include "store/TDModulo.h"
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

// Two acts, both with an empty Periodo_hasta, are added as the TActividades rows on top of the
// worked example's tables.
const QByteArray kActs = "Codigo_actividad,Descripcion,Alicuota,Minimo,Divisible,Periodo_desde,"
                         "Periodo_hasta,Tipo\n"
                         "0000001,TRANSFERENCIA,1,50,N,200001,,A\n"
                         "0000005,PRENDA,2,0,N,200001,,A\n";

// Listings are compared through their PDF text with blanks collapsed, so a plate such as "ABC-123"
// is found whatever spacing pdftotext puts around it.
QString listed(const reports::Document& doc) {
    return reporttest::collapsed(reporttest::pdfText(doc));
}

TEST(TFGenerar_Informes, ShowsTheDeclarationAndListsItsOperationsAsTheyAreNow) {
    auto rows = fixtures::workedExampleRows();
    rows.emplace_back("TActividades", kActs);
    fixtures::DeclarationModule m(rows);
    QDialog exportScreen;
    exportScreen.setObjectName("ExportScreen");
    reports::TFGenerar_Informes screen(*m.dm, exportScreen);
    reporttest::RecordingPrinter printer;
    screen.setPrinter(printer);

    // The same screen object is opened twice over one module. Each opening is expected to add one
    // preview, so exactly two previews are checked after the loop: only the second one lists
    // JKL-111.
    for (int opening = 0; opening < 2; ++opening) {
        fixtures::execScreen(screen, [](QWidget& w) {
            EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Generación de Informes"));
            EXPECT_EQ(fixtures::control<QLineEdit>(w, "DBEAnio").text(), "2007");
            EXPECT_EQ(fixtures::control<QLineEdit>(w, "DBEAnticipo").text(), "12");
            EXPECT_EQ(fixtures::control<QLineEdit>(w, "DBETotalSujeto").text(), "$ 12 345.67");
            EXPECT_EQ(fixtures::control<QLineEdit>(w, "DBETotalRetenido").text(), "$ 123.46");
            fixtures::click(w, "BitBtn1");
            fixtures::click(w, "BitBtn2");
        });
        // Between the two openings the pending operation takes the declaration's period.
        store::Query& stamp = m.dm->statements.QUpdDeclOperaciones;
        // The two parameters are the declaration's year and month, 2007 and 12, the same values
        // the screen shows in DBEAnio and DBEAnticipo.
        stamp.setParam(0, 2007);
        stamp.setParam(1, 12);
        stamp.execSql();
    }
    ASSERT_EQ(printer.previewed.size(), 2u);
    EXPECT_EQ(printer.previewed[0].orientation, QPageLayout::Landscape);
    EXPECT_TRUE(listed(printer.previewed[0]).contains("ABC-123"));
    EXPECT_FALSE(listed(printer.previewed[0]).contains("JKL-111"));
    EXPECT_TRUE(listed(printer.previewed[1]).contains("JKL-111"));

    // The driver handles the modal windows in turn. The first closure runs on the report screen;
    // clicking BitBtn4 there opens the export screen, and the second closure accepts it. Only
    // after that do the BitBtn4 click and then BitBtn2 return. done() confirms that both closures
    // ran.
    fixtures::ModalDriver modals;
    modals.then([](QWidget& w) {
        fixtures::click(w, "BitBtn4"); // returns once the export screen is closed
        fixtures::click(w, "BitBtn2");
    });
    modals.then([](QWidget& w) {
        EXPECT_EQ(w.objectName(), "ExportScreen");
        static_cast<QDialog&>(w).accept();
    });
    screen.exec();
    EXPECT_TRUE(modals.done());
}

} // namespace
