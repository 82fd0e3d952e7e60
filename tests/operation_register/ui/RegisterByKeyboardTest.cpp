// SPDX-License-Identifier: GPL-3.0-or-later
// The register as a clerk uses it, keyboard only: the receipt searched, the annulment confirmed
// twice, the annulled tab read. With TRAMVEL_SCREENSHOTS set, the screens are saved as they go.
#include "RegisterScreensFixture.h"

#include "ui_fixtures/Keyboard.h"

#include <QLineEdit>
#include <QTabWidget>

using fixtures::control;
using fixtures::focused;
using fixtures::keys;
using fixtures::press;
using fixtures::screenshot;
using registertest::column;
using registertest::selected;

TEST(RegisterByKeyboard, SearchAndAnnulWithKeysOnly) {
    registertest::RegisterScreens s;
    // These confirmations go through the dialogs port, not modal windows; they are consumed in
    // order by the annulment and both answered Yes.
    s.dialogs.expect(QStringLiteral("Atención"),
                     QString::fromUtf8(operation_register::kAnularPrimera),
                     ports::Dialogs::Answer::Yes);
    s.dialogs.expect(QStringLiteral("Atención"),
                     QString::fromUtf8(operation_register::kAnularSegunda),
                     ports::Dialogs::Answer::Yes);
    // The second handler runs inside the first: the Space on "&Anular Operación" opens the
    // annulment dialog, and the first handler resumes once it closes.
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        w.activateWindow();
        screenshot(w, "register-01-abierto");
        control<QLineEdit>(w, "Edit1").setFocus(Qt::OtherFocusReason);
        // Key events go to the focused widget, so typing only works once Edit1 holds the focus.
        ASSERT_EQ(focused(), &control<QWidget>(w, "Edit1"));
        keys("123");
        EXPECT_EQ(control<QLineEdit>(w, "Edit1").text(), "123");
        ASSERT_TRUE(fixtures::tabTo(w, "BitBtn5")); // "&Buscar"
        press(Qt::Key_Space);
        // The search for "123" selects the receipt shown zero-padded to ten digits, 0000000123.
        EXPECT_EQ(selected(w, "DBGrid1", 1), "0000000123");
        screenshot(w, "register-02-encontrado");
        ASSERT_TRUE(fixtures::tabTo(w, "BitBtn4")); // "&Anular Operación"
        press(Qt::Key_Space);
        // After the annulment returns, DBEdit1 shows the annulled amount.
        EXPECT_EQ(control<QLineEdit>(w, "DBEdit1").text(), "$ 180.00");
        control<QTabWidget>(w, "PageControl1").setCurrentIndex(1);
        screenshot(w, "register-04-anuladas");
        // The annulled tab's grid lists the receipt that was annulled.
        EXPECT_TRUE(column(w, "DBGrid2", 1).contains("0000000123"));
        ASSERT_TRUE(fixtures::tabTo(w, "BitBtn7")); // "&Volver"
        press(Qt::Key_Space);
    });
    modals.then([&](QWidget& d) {
        d.activateWindow();
        screenshot(d, "register-03-anulacion");
        ASSERT_TRUE(fixtures::tabTo(d, "BitBtn7")); // "&Anular"
        press(Qt::Key_Space);
    });
    s.alta->exec();
    EXPECT_TRUE(modals.done());
}
