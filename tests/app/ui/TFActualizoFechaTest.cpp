// SPDX-License-Identifier: GPL-3.0-or-later
// The date check screen, alone and as the first thing the program shows.
#include "app/ui/TFActualizoFecha.h"
#include "app/ui/Application.h"
#include "app/ui/TFPrincipal.h"
#include "fixtures/MachineClock.h"
#include "fixtures/TestDatabase.h"
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QGroupBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The fixed machine time. Another test checks that setting a new day keeps exactly this time of
// day.
const QDateTime kNow(QDate(2026, 5, 14), QTime(23, 59, 30));

// A screen over a scripted clock that records each set request in setCalls, and scripted dialogs
// that check each message shown.
struct Screen {
    fixtures::MachineClock clock{kNow};
    fixtures::ScriptedDialogs dialogs;
    QWidget owner;
    app::TFActualizoFecha screen{clock, dialogs, &owner};
    QCalendarWidget& calendar() {
        return fixtures::control<QCalendarWidget>(screen, "MonthCalendar1");
    }
};

TEST(TFActualizoFecha, BorderlessWithItsLinesAndTheCalendarOnToday) {
    Screen s;
    EXPECT_TRUE(s.screen.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(fixtures::control<QGroupBox>(s.screen, "GroupBox1").title(),
              "  Comprobación de Fecha de la Maquina ");
    EXPECT_EQ(fixtures::linesOf(fixtures::control(s.screen, "Memo1")),
              QStringList({"A continuación se Muestra la Fecha Actual", "que posee su maquina.", "",
                           "Por favor, verifique que esté correcta, caso",
                           "contrario cámbiela y se actualizará en su", "maquina."}));
    auto& confirmar = fixtures::control<QPushButton>(s.screen, "BitBtn1");
    EXPECT_EQ(confirmar.text(), "&Confirmar");
    EXPECT_EQ(confirmar.toolTip(), "Confirmación de Cambio de fecha");

    // The message is expected before the screen runs, because it is shown when the user confirms,
    // while the screen is still modal.
    s.dialogs.expect(" Atención", "Transacción Finalizada con Exito.");
    fixtures::execScreen(s.screen, [&](QWidget& w) {
        EXPECT_EQ(s.calendar().selectedDate(), kNow.date());
        fixtures::click(w, "BitBtn1");
    });
    // Confirming the date already shown still reports success, but it never asks the clock to
    // change.
    EXPECT_TRUE(s.clock.setCalls.empty());
}

TEST(TFActualizoFecha, OnlyConfirmarLeavesAndEnterMovesOn) {
    Screen s;
    s.dialogs.expect(" Atención", "Transacción Finalizada con Exito.");
    fixtures::execScreen(s.screen, [&](QWidget& w) {
        // Neither Escape nor closing the window may dismiss the screen. Only BitBtn1 may.
        QTest::keyClick(&w, Qt::Key_Escape);
        w.close();
        // Gives any queued close a chance to be processed before visibility is checked.
        QTest::qWait(20);
        EXPECT_TRUE(w.isVisible());
        s.calendar().setFocus();
        fixtures::pressEnter(s.screen);
        EXPECT_TRUE(w.isVisible()) << "Enter must not confirm";
        // Enter moves the focus off the calendar instead of confirming.
        EXPECT_FALSE(s.calendar().hasFocus());
        fixtures::click(w, "BitBtn1");
    });
    EXPECT_FALSE(s.screen.isVisible());
}

TEST(TFActualizoFecha, AnotherDayIsSetWithTheSameTimeOrTheRefusalIsTold) {
    // The same steps run against a clock that accepts and one that refuses. Either way exactly one
    // set request is made, for 2 May with kNow's time. On refusal the generic failure line is
    // followed by the reason after "\r\r".
    for (const bool refuses : {false, true}) {
        Screen s;
        s.clock.refuses = refuses;
        s.dialogs.expect(" Atención", refuses ? "Transacción no ha Finalizado Correctamente.\r\r"
                                                "No se cambió la fecha: la máquina no lo permite."
                                              : "Transacción Finalizada con Exito.");
        fixtures::execScreen(s.screen, [&](QWidget& w) {
            s.calendar().setSelectedDate(QDate(2026, 5, 2));
            fixtures::click(w, "BitBtn1");
        });
        ASSERT_EQ(s.clock.setCalls.size(), 1u);
        EXPECT_EQ(s.clock.setCalls[0], QDateTime(QDate(2026, 5, 2), kNow.time()));
    }
}

// While the machine asks for a password the screen keeps answering, shows that it waits, and
// the wait can be cancelled: the date stays and the reason is told.
TEST(TFActualizoFecha, AWaitForThePasswordCanBeCancelled) {
    Screen s;
    // The clock keeps the request pending, the way a password prompt would.
    s.clock.holds = true;
    s.dialogs.expect(" Atención", "Transacción no ha Finalizado Correctamente.\r\r"
                                  "No se cambió la fecha: cancelado por el usuario.");
    fixtures::execScreen(s.screen, [&](QWidget& w) {
        s.calendar().setSelectedDate(QDate(2026, 5, 2));
        fixtures::click(w, "BitBtn1");
        QProgressDialog* wait = nullptr;
        // Polls until the screen shows its wait dialog, so the checks below run while the request
        // is still open.
        const bool shown = fixtures::waitUntil([&] {
            wait = w.findChild<QProgressDialog*>("EsperaFecha");
            return wait && wait->isVisible();
        });
        EXPECT_TRUE(shown);
        // The screen stays, asking nothing more while it waits.
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(fixtures::control<QPushButton>(w, "BitBtn1").isEnabled());
        EXPECT_FALSE(s.calendar().isEnabled());
        EXPECT_EQ(s.clock.setCalls.size(), 1u);
        // The user's way out: the dialog's own button.
        auto* cancelar = wait ? wait->findChild<QPushButton*>() : nullptr;
        EXPECT_TRUE(cancelar && cancelar->text() == "Cancelar");
        if (cancelar)
            cancelar->click();
        else
            s.clock.cancelRequest(); // leaves the screen either way
    });
    EXPECT_FALSE(s.screen.isVisible());
    // The cancelled request leaves the clock on its original date.
    EXPECT_EQ(s.clock.today(), kNow.date());
}

TEST(TFActualizoFecha, TheProgramShowsItBeforeTheStartupSequence) {
    fixtures::TestDatabase db;
    QTemporaryDir tmp;
    store::EngineConfig config(tmp.filePath("engine.ini"));
    config.addAlias("Korvane", db.dir(), "PARADOX");
    // With a table file missing, the start-up sequence has a message of its own to show. The order
    // of the modal messages then tells whether the date screen came first.
    ASSERT_TRUE(QFile::remove(db.path("TRetenidos.DB")));
    const ports::BuiltInArchiver tools;
    fixtures::MachineClock clock(kNow);
    app::Application program(tmp.path(), config, tools, &clock);

    bool sequenceRanBefore = true;
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        EXPECT_EQ(w.objectName(), "TFActualizoFecha");
        // The missing file has not been told yet.
        sequenceRanBefore = !modals.messages.empty();
        fixtures::click(w, "BitBtn1");
    });
    // Two message boxes follow the date screen, each answered with Ok: the date check's success
    // and then a second one. The two captions differ only in their leading spaces.
    modals.thenMessageBox(QMessageBox::Ok).thenMessageBox(QMessageBox::Ok);
    program.principal().show();
    program.principal().activateWindow();
    // Waits for both the start-up sequence and every queued handler before checking the order.
    EXPECT_TRUE(fixtures::waitUntil([&] { return program.principal().startupDone(); }));
    EXPECT_TRUE(fixtures::waitUntil([&] { return modals.done(); }));
    EXPECT_FALSE(sequenceRanBefore);
    ASSERT_EQ(modals.messages.size(), 2u);
    EXPECT_EQ(modals.messages[0].caption, " Atención");
    EXPECT_EQ(modals.messages[0].text, "Transacción Finalizada con Exito.");
    EXPECT_EQ(modals.messages[1].caption, "  Atención");
}

} // namespace
