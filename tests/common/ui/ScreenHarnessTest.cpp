// SPDX-License-Identifier: GPL-3.0-or-later
// The modal driver of the screen tests: nested windows in order, and a test that fails
// instead of hanging when a window it did not expect opens.
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The outer dialog's "open" button runs the inner dialog modally from inside the outer's own
// exec(), so the test faces two nested modal loops.
struct TwoLevels : QDialog {
    QDialog inner;
    int innerResult = -1;
    TwoLevels() {
        setObjectName("outer");
        inner.setObjectName("inner");
        auto* open = new QPushButton("abrir", this);
        open->setObjectName("open");
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(open);
        // inner.exec() blocks until the inner window closes; only then does accept() end the outer
        // loop, so the outer result is Accepted whatever the inner one returned.
        connect(open, &QPushButton::clicked, this, [this] {
            innerResult = inner.exec();
            accept();
        });
    }
};

TEST(ScreenHarness, DrivesNestedModalWindowsInOrder) {
    TwoLevels screen;
    QStringList order;
    // Each then() step handles the next modal window to open, in the order the steps were added,
    // as the recorded order "outer", "inner" shows.
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        order << w.objectName();
        fixtures::click(w, "open");
    });
    modals.then([&](QWidget& w) {
        order << w.objectName();
        w.close(); // closing the window is a reject
    });
    // The outer exec() returns only after both steps ran: the first clicks "open", which nests the
    // inner window that the second step handles.
    EXPECT_EQ(screen.exec(), QDialog::Accepted);
    EXPECT_EQ(screen.innerResult, QDialog::Rejected);
    EXPECT_EQ(order, QStringList({"outer", "inner"}));
    EXPECT_TRUE(modals.done());
}

TEST(ScreenHarness, AnUnexpectedWindowFailsTheTestAndIsClosed) {
    TwoLevels screen;
    // The only step handles the outer window, so nothing is queued for the inner one; the driver
    // reports it by name as a nonfatal failure and closes it, which the innerResult check confirms
    // as a reject.
    EXPECT_NONFATAL_FAILURE(
        {
            fixtures::ModalDriver modals;
            modals.then([](QWidget& w) { fixtures::click(w, "open"); });
            screen.exec();
        },
        "unexpected modal window: inner");
    EXPECT_EQ(screen.innerResult, QDialog::Rejected);
}

TEST(ScreenHarness, AMissingControlFailsTheTestAndClosesTheWindow) {
    TwoLevels screen;
    // Clicking a control name the window does not hold is reported with that name, and the window
    // is closed so the test goes on instead of hanging.
    EXPECT_NONFATAL_FAILURE(
        fixtures::execScreen(screen, [](QWidget& w) { fixtures::click(w, "BitBtn9"); }),
        "no control named BitBtn9");
    EXPECT_FALSE(screen.isVisible());
}

TEST(ScreenHarness, MessageBoxesAreAnsweredAndRecorded) {
    fixtures::ModalDriver modals;
    // The queued answer is returned as the box's result, and the box's caption and text are kept
    // in messages, leading blank included.
    modals.thenMessageBox(QMessageBox::No);
    QMessageBox box(QMessageBox::NoIcon, " Atención", "texto", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.exec(), QMessageBox::No);
    ASSERT_EQ(modals.messages.size(), 1u);
    EXPECT_EQ(modals.messages[0].caption, " Atención");
    EXPECT_EQ(modals.messages[0].text, "texto");
}

} // namespace
