// SPDX-License-Identifier: GPL-3.0-or-later
// The declarations screen and the new-declaration dialog, driven offscreen.
#include "declarations/ui/TFDeclaraciones_Mensuales.h"

#include "declarations/ui/TFAlta_Declaraciones_Juradas.h"
#include "fixtures/DeclarationData.h"
#include "store/Query.h"
#include "store/TDModulo.h"
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using fixtures::click;
using fixtures::control;
using fixtures::ModalDriver;
using fixtures::typeInto;

namespace {

// Builds the module from the rows, then the new-declaration dialog, then the screen that is given
// that dialog. Members are built in the order they are declared, so alta must come before screen.
struct Screens : fixtures::DeclarationModule {
    explicit Screens(const Rows& rows = fixtures::pendingOperationRows())
        : DeclarationModule(rows), alta(*dm), screen(*dm, alta) {}
    // Runs a one-value SQL query against the module's database and reads the first column as an
    // integer. The tests use it to check what the screens wrote.
    std::int64_t count(const char* sql) {
        store::Query q(dm->database(), QString::fromLatin1(sql));
        q.open();
        return q.value(0).asInt();
    }
    declarations::ui::TFAlta_Declaraciones_Juradas alta;
    declarations::ui::TFDeclaraciones_Mensuales screen;
};

QTableWidget& grid(QWidget& w) {
    return control<QTableWidget>(w, "DBGrid1");
}

bool enabled(QWidget& w, const char* button) {
    return control<QPushButton>(w, QLatin1String(button)).isEnabled();
}

// The first handler drives the screen. Its click on BitBtn2 opens the dialog, which the second
// queued handler fills in and saves, so the grid checks that follow the click already see the new
// row.
TEST(TFDeclaraciones_Mensuales, NewDeclarationThroughTheDialog) {
    Screens s;
    ModalDriver modals;
    modals.then([&](QWidget& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("VREL - Declaraciones Mensuales"));
        QTableWidget& g = grid(w);
        QStringList titles;
        for (int c = 0; c < g.columnCount(); ++c)
            titles << g.horizontalHeaderItem(c)->text();
        EXPECT_EQ(titles,
                  (QStringList{"Año", "Anticipo", "Mes", "Tot. Sujeto Ret.", "Tot. Imp. Sellos",
                               "Tot. Intereses", "Tot. Rec. x Mora", "Total Retenido"}));
        ASSERT_EQ(g.rowCount(), 1);
        EXPECT_EQ(g.item(0, 2)->text(), QStringLiteral("Diciembre"));
        EXPECT_EQ(g.item(0, 7)->text(), QStringLiteral("$ 0.50"));
        EXPECT_TRUE(enabled(w, "BitBtn3"));
        EXPECT_TRUE(enabled(w, "BBGenInforme"));
        click(w, "BitBtn2"); // the dialog, handled next
        ASSERT_EQ(g.rowCount(), 2);
        EXPECT_EQ(g.item(1, 0)->text(), QStringLiteral("2008"));
        EXPECT_EQ(g.item(1, 2)->text(), QStringLiteral("Enero"));
        EXPECT_EQ(g.item(1, 3)->text(), QStringLiteral("$ 300.12"));
        // The new row's Total Retenido is the same "$ 3.80" that the dialog's DBEdit1 shows before
        // saving.
        EXPECT_EQ(g.item(1, 7)->text(), QStringLiteral("$ 3.80"));
        click(w, "BitBtn1");
    });
    modals.then([&](QWidget& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("VREL - Declaracioes Mensuales "));
        EXPECT_EQ(control<QLineEdit>(d, "DBEdit1").text(), QStringLiteral("$ 3.80"));
        const auto& years = control<QComboBox>(d, "DBCBAnio");
        // The years run from 2006 to 2040 inclusive: 2040 - 2006 + 1 = 35 entries.
        EXPECT_EQ(years.count(), 35);
        EXPECT_EQ(years.itemText(0), QStringLiteral("2006"));
        EXPECT_EQ(years.itemText(34), QStringLiteral("2040"));
        typeInto(d, "DBCBAnio", "2008");
        fixtures::choose(d, "DBLookupComboBox1", "Enero");
        click(d, "BitBtn2");
    });
    s.screen.exec();
    EXPECT_TRUE(modals.done());
    // The fixture's three pending operations, counted as yearless in the next test, now carry year
    // 2008 and anticipo 1.
    EXPECT_EQ(s.count("select count(*) from TOperaciones where Anio = 2008 and Anticipo = 1"), 3);
}

// Typing 2009 is refused with the warning about years after the current one. The dialog then
// closes as cancelled, and the grid keeps its single row.
TEST(TFDeclaraciones_Mensuales, ARefusedYearClosesTheDialogAsCancelled) {
    Screens s;
    ModalDriver modals;
    modals.then([&](QWidget& w) {
        click(w, "BitBtn2");
        EXPECT_EQ(grid(w).rowCount(), 1);
        click(w, "BitBtn1");
    });
    modals.then([&](QWidget& d) {
        fixtures::choose(d, "DBLookupComboBox1", "Enero");
        typeInto(d, "DBCBAnio", "2009");
        // The expected message is queued before BitBtn2 is clicked, so the fake dialogs can match
        // it when the dialog shows it.
        s.dialogs.expect("Atención",
                         QString::fromUtf8("No es posible Declarar Operaciones con Años "
                                           "Posteriores al año en curso\rYa que no se poseen "
                                           "avaluos de automotores para esos Años.\r\rVerifique."));
        click(d, "BitBtn2");
    });
    s.screen.exec();
    EXPECT_TRUE(modals.done());
    // Nothing was saved: only the declaration already in the fixture remains, and the three
    // operations still have no year.
    EXPECT_EQ(s.count("select count(*) from TDecl_juradas"), 1);
    EXPECT_EQ(s.count("select count(*) from TOperaciones where Anio is null"), 3);
}

TEST(TFDeclaraciones_Mensuales,
     WithoutDeclarationsTheRowButtonsAreOffAndDeletingTheLastTurnsThemOff) {
    // These rows replace the default ones: a single declaration with a zero total and no
    // operations.
    Screens s(
        Screens::Rows{{"TDecl_juradas", "Agente_id,Anio,Anticipo,Rectificativa,Total_retenido\n"
                                        "1,2006,3,0,0\n"}});
    fixtures::execScreen(s.screen, [&](QWidget& w) {
        EXPECT_TRUE(enabled(w, "BitBtn3"));
        // Generating a report for a declaration with no movements shows this warning instead of a
        // report.
        s.dialogs.expect("Atención", "No es Posible Generar una Declaración sin Movimientos.");
        click(w, "BBGenInforme");
        // The Panel4 confirmation is answered yes before BitBtn3 asks it, so the declaration is
        // deleted.
        s.dialogs.expectConfirm(ports::Confirmation::Panel4, true);
        click(w, "BitBtn3");
        EXPECT_EQ(grid(w).rowCount(), 0);
        EXPECT_FALSE(enabled(w, "BitBtn3"));
        EXPECT_FALSE(enabled(w, "BBGenInforme"));
        click(w, "BitBtn1");
    });
}

} // namespace
