// SPDX-License-Identifier: GPL-3.0-or-later
// The list of taxed acts: three rows at a time, read-only, every row after any filter.
#include "registers/ui/TFActividades.h"

#include "fixtures/TestDatabase.h"
#include "store/TDModulo.h"
#include "ui_fixtures/ScreenHarness.h"
#include "ui_fixtures/ScreenModule.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

using fixtures::click;
using fixtures::control;
using registers::ui::TFActividades;

namespace {

// Five acts: three of type A and two of type B. A filter on type B would leave 2 rows, so a count
// of 5 proves the filter is off. Only A2 has a closing period, so a non-empty Periodo_hasta is
// seen only on panel 1.
const QByteArray kActs =
    "Codigo_actividad,Descripcion,Alicuota,Minimo,Divisible,Carga_manual,Periodo_desde,"
    "Periodo_hasta,Tipo\n"
    "A1,TRANSFERENCIA DE AUTOMOTORES,1.5,1234.5,S,N,200001,,A\n"
    "A2,PRENDA,1,50,N,N,200001,202312,A\n"
    "A3,LEASING,2.25,0,S,S,200001,,A\n"
    "B1,INSCRIPCION INICIAL,0.5,10,N,N,200001,,B\n"
    "B2,DUPLICADO DE TITULO,0.75,20,N,N,200001,,B\n";

// Opens a module whose TActividades holds the five acts above, and builds the list screen over it.
struct Acts : fixtures::ScreenModule<TFActividades> {
    Acts() : ScreenModule(QStringLiteral("TActividades"), kActs) {}
};

// Panels are the three visible slots, numbered 0 to 2, not rows of the table. The field is read
// from a line edit in the panel if there is one, otherwise from a plain text edit of that name.
QString shown(QWidget& w, int panel, const char* field) {
    auto& p = control<QWidget>(w, QStringLiteral("Panel%1").arg(panel));
    if (auto* edit = p.findChild<QLineEdit*>(QLatin1String(field))) return edit->text();
    return p.findChild<QPlainTextEdit*>(QLatin1String(field))->toPlainText();
}

// A type-B filter is set before the screen opens. The list must drop it and count all five rows.
// The first three rows must show in panels 0 to 2 with formatted numbers, and every edit must be
// read-only.
TEST(TFActividades, ShowsEveryRowThreeAtATimeReadOnly) {
    Acts a;
    // A filter left by another screen is switched off when the list becomes active.
    a.dm->TActividades->setFilter(QStringLiteral("Tipo = 'B'"));
    a.dm->TActividades->setFiltered(true);
    fixtures::execScreen(*a.screen, [&](QWidget& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Actividades"));
        EXPECT_FALSE(a.dm->TActividades->isFiltered());
        EXPECT_EQ(a.screen->rowCount(), 5);
        EXPECT_EQ(shown(w, 0, "Codigo_actividad"), QStringLiteral("A1"));
        EXPECT_EQ(shown(w, 0, "Descripcion"), QStringLiteral("TRANSFERENCIA DE AUTOMOTORES"));
        // The rate 1.5 is shown with two decimals and a percent sign. The minimum 1234.5 is shown
        // as "$ 1 234.50", with a space between thousands.
        EXPECT_EQ(shown(w, 0, "Alicuota"), QStringLiteral("1.50%"));
        EXPECT_EQ(shown(w, 0, "Minimo"), QStringLiteral("$ 1 234.50"));
        EXPECT_EQ(shown(w, 0, "Divisible"), QStringLiteral("S"));
        EXPECT_EQ(shown(w, 1, "Periodo_hasta"), QStringLiteral("202312"));
        EXPECT_EQ(shown(w, 2, "Codigo_actividad"), QStringLiteral("A3"));
        for (QLineEdit* e : w.findChildren<QLineEdit*>())
            EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
        for (QPlainTextEdit* e : w.findChildren<QPlainTextEdit*>())
            EXPECT_TRUE(e->isReadOnly());

        // Scrolled to the end: the last three rows.
        auto& bar = control<QScrollBar>(w, "DBCtrlGrid1Scroll");
        // With 5 rows and 3 panels the last first row is 2 (zero-based), so the panels show A3, B1
        // and B2.
        bar.setValue(bar.maximum());
        EXPECT_EQ(a.screen->firstRowShown(), 2);
        // Down at the end leaves the first row at 2. Up then moves it one row back, to 1.
        QTest::keyClick(&w, Qt::Key_Down); // already at the end
        EXPECT_EQ(a.screen->firstRowShown(), 2);
        QTest::keyClick(&w, Qt::Key_Up);
        EXPECT_EQ(a.screen->firstRowShown(), 1);
        // A value of 3 would put the first row past the last full page. The screen must still end
        // showing A3 to B2, as checked through panels 0 and 2.
        bar.setValue(3); // past the end: stays on the last three
        EXPECT_EQ(shown(w, 0, "Codigo_actividad"), QStringLiteral("A3"));
        EXPECT_EQ(shown(w, 2, "Codigo_actividad"), QStringLiteral("B2"));
        click(w, "BVolver");
    });
}

// Pressing BGenerarInforme while a type-B filter is on opens a print preview. Once the preview is
// closed the list must be read again, unfiltered, with all five rows.
TEST(TFActividades, ReportPreviewThenTheListIsReadAgain) {
    Acts a;
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        EXPECT_EQ(control<QWidget>(w, "BGenerarInforme").toolTip(),
                  QStringLiteral("Generar Informe Impreso"));
        a.dm->TActividades->setFilter(QStringLiteral("Tipo = 'B'"));
        a.dm->TActividades->setFiltered(true);
        // The click returns only after the second handler has closed the preview, so the checks
        // that follow see the state after the report.
        click(w, "BGenerarInforme"); // the preview, handled next
        EXPECT_FALSE(a.dm->TActividades->isFiltered());
        EXPECT_EQ(a.screen->rowCount(), 5);
        click(w, "BVolver");
    });
    modals.then([&](QWidget& preview) { preview.close(); });
    // The screen is run with exec directly, so that one ModalDriver handles both the screen and
    // the preview it opens, in that order.
    a.screen->exec();
    EXPECT_TRUE(modals.done());
}

} // namespace
