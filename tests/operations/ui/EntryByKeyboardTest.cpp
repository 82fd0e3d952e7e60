// SPDX-License-Identifier: GPL-3.0-or-later
// The entry as a clerk does it, keyboard only: Enter between controls, letters to pick from the
// selectors, accents and Ñ where they are typed. With TRAMVEL_SCREENSHOTS set to a folder, the
// screens are saved there as they go.
#include "operations/ui/EntryScreensFixture.h"
#include "store/TDModulo.h"
#include "ui_fixtures/Keyboard.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTableWidget>

using entrytest::edit;
using entrytest::EntryScreens;
using entrytest::shown;
using fixtures::control;

using fixtures::focused;
using fixtures::keys;
using fixtures::press;
using fixtures::screenshot;
using fixtures::tabTo;

TEST(EntryByKeyboard, VehicleTransferEnteredWithKeysOnly) {
    EntryScreens s;
    const int result = s.run({
        [&](QWidget& w) {
            screenshot(w, "01-nueva");
            ASSERT_EQ(focused(), &edit(w, "DBEdit1"));
            keys("10062026");
            press(Qt::Key_Return);
            EXPECT_EQ(focused(), &edit(w, "DBEdit16"));
            keys("0000012345");
            press(Qt::Key_Return);
            // The receipt number sends the clerk to the vehicle type.
            ASSERT_EQ(focused(), &control<QWidget>(w, "DBLookupComboBox2"));
            // The selector searches as the letters come: "a" is ACOPLADO, "au" AUTOMOVIL.
            keys("au");
            EXPECT_EQ(control<QComboBox>(w, "DBLookupComboBox2").currentText(), "AUTOMOVIL");
            press(Qt::Key_Tab, Qt::ShiftModifier);
            keys("t");
            EXPECT_EQ(s.text("Codigo_actividad"), "0000001");
            press(Qt::Key_Return);
            press(Qt::Key_Return);
            ASSERT_EQ(focused(), &edit(w, "DBEdit2"));
            keys("2020");
            press(Qt::Key_Return);
            // A recent car: its brand and model are asked for.
            ASSERT_EQ(focused(), &control<QWidget>(w, "DBLookupComboBox3"));
            keys("f");
            EXPECT_EQ(s.text("Cod_marca_modelo"), "FIA-PAL");
            press(Qt::Key_Return);
            ASSERT_EQ(focused(), &edit(w, "DBEdit8"));
            // "Ñ" is a letter to the clerk, not to the plate rule.
            s.dialogs.expect(QStringLiteral("Atención"),
                             QStringLiteral("Sólo debe Ingresar Letras para este dato."));
            keys(QStringLiteral("ñab"));
            EXPECT_EQ(shown(w, "DBEdit8"), QStringLiteral("ÑAB"));
            press(Qt::Key_Return);
            ASSERT_EQ(focused(), &edit(w, "DBEdit8"));
            edit(w, "DBEdit8").selectAll();
            keys("abc");
            press(Qt::Key_Return);
            keys("123");
            press(Qt::Key_Return);
            ASSERT_EQ(focused(), &edit(w, "DBEdit4"));
            keys("100000");
            press(Qt::Key_Return);
            keys("100");
            press(Qt::Key_Return);
            ASSERT_EQ(focused(), &control<QWidget>(w, "BBParte"));
            // Back to the amount to correct it: it shows its edit format, which can be retyped.
            press(Qt::Key_Tab, Qt::ShiftModifier);
            press(Qt::Key_Tab, Qt::ShiftModifier);
            ASSERT_EQ(focused(), &edit(w, "DBEdit4"));
            EXPECT_EQ(shown(w, "DBEdit4"), "100 000.00");
            press(Qt::Key_End);
            press(Qt::Key_Backspace);
            keys("1");
            press(Qt::Key_Return);
            EXPECT_DOUBLE_EQ(s.number("Base_imponible"), 100000.01);
            press(Qt::Key_Return);
            ASSERT_EQ(focused(), &control<QWidget>(w, "BBParte"));
            screenshot(w, "02-datos");
            EXPECT_EQ(shown(w, "DBEdit12"), "$ 2 250.00");
            press(Qt::Key_Space); // the party dialog
            EXPECT_EQ(control<QTableWidget>(w, "DBGrid1").item(0, 0)->text(), "NUÑEZ SRL");
            screenshot(w, "04-con-parte");
            ASSERT_TRUE(tabTo(w, "BitBtn7"));
            press(Qt::Key_Space);
        },
        [&](QWidget& d) {
            ASSERT_EQ(focused(), &control<QWidget>(d, "DBLookupComboBox1"));
            keys("n");
            EXPECT_EQ(shown(d, "DBEdit1"), "30712345674");
            screenshot(d, "03-parte");
            ASSERT_TRUE(tabTo(d, "BBPadron"));
            press(Qt::Key_Space);
        },
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(s.storedRows("TOperaciones"), 1);
    EXPECT_EQ(s.storedRows("TIntervinientes"), 1);
    store::Table& ops = *s.dm->TOperaciones;
    ops.refresh();
    EXPECT_EQ(ops.field("Col01").asText(), "ABC");
    EXPECT_EQ(ops.field("Numero_recibo").asText(), "0000012345");
    EXPECT_EQ(s.printer.printed.size(), 2u);
}
