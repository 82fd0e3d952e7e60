// SPDX-License-Identifier: GPL-3.0-or-later
// Enter as Tab on a screen, and the caption suffix of the update screen.
#include "common/ui/EnterAsTab.h"
#include "common/ui/CaptionSuffix.h"
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A screen shaped like the data-entry screens: edits, a hidden and a disabled control that
// Tab skips, a multi-line text, a check box, and a default button Enter must not press.
struct EntryScreen : QDialog {
    // Members are created in declaration order through add(), and this order is also their layout
    // and tab order; the first call creates the layout.
    QLineEdit* first = add<QLineEdit>("first");
    QLineEdit* hidden = add<QLineEdit>("hidden");
    QLineEdit* disabled = add<QLineEdit>("disabled");
    QPlainTextEdit* notes = add<QPlainTextEdit>("notes");
    QCheckBox* check = add<QCheckBox>("check");
    QPushButton* ok = add<QPushButton>("ok");
    // Counts clicks on ok, so a test can tell whether Enter pressed the default button.
    int accepted = 0;

    // The filter is installed only when asked, so the same screen can test both behaviours.
    explicit EntryScreen(bool enterAsTab) {
        hidden->hide();
        disabled->setEnabled(false);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, [this] { ++accepted; });
        if (enterAsTab) common::EnterAsTab::install(*this);
    }
    // The widget is parented to the dialog, which therefore owns it.
    template <class T> T* add(const char* name) {
        if (!layout()) new QVBoxLayout(this);
        auto* w = new T(this);
        w->setObjectName(QString::fromLatin1(name));
        layout()->addWidget(w);
        return w;
    }
};

QString focusedName(QWidget& screen) {
    QWidget* f = screen.focusWidget();
    return f ? f->objectName() : QString();
}

TEST(EnterAsTab, EnterWalksTheTabOrderAndNeverReachesAControl) {
    EntryScreen screen(true);
    screen.show();
    screen.first->setFocus();
    fixtures::typeInto(screen, "first", "abc");

    // The hidden and disabled edits are skipped: first, then notes, check and ok, and from ok
    // Enter wraps back to first.
    const QStringList order = {"notes", "check", "ok", "first"};
    for (const QString& expected : order) {
        fixtures::pressEnter(screen);
        EXPECT_EQ(focusedName(screen), expected);
    }
    // Enter inside the multi-line edit moves on instead of adding a line break.
    EXPECT_EQ(screen.notes->toPlainText(), QString()) << "Enter typed a line break";
    EXPECT_EQ(screen.accepted, 0) << "Enter pressed a button";
    EXPECT_TRUE(screen.isVisible());
    EXPECT_EQ(screen.first->text(), "abc");
}

TEST(EnterAsTab, KeypadEnterCountsAndOtherKeysPass) {
    EntryScreen screen(true);
    screen.show();
    screen.first->setFocus();
    // Enter from the numeric keypad arrives with KeypadModifier and also moves focus.
    QTest::keyClick(screen.first, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(focusedName(screen), "notes");
    // Keys other than Enter still reach the control.
    QTest::keyClicks(screen.notes, "x");
    EXPECT_EQ(screen.notes->toPlainText(), "x");
}

TEST(EnterAsTab, OnlyTheScreenThatAsksForItIsAffected) {
    // `with` is built but never shown; installing the filter on one screen must leave the other
    // untouched.
    EntryScreen with(true);
    EntryScreen without(false);
    without.show();
    without.first->setFocus();
    fixtures::pressEnter(without);
    // Without the filter, Enter presses the default button once.
    EXPECT_EQ(without.accepted, 1) << "a screen without the filter keeps its default button";
}

TEST(CaptionSuffix, SuffixShowsWhileOpenAndNeverAccumulates) {
    QDialog update;
    update.setWindowTitle(QStringLiteral("Actualizaciones del Sistema"));
    // The same suffix is used twice in a row and then a different one; the caption is back after
    // each run, so suffixes never pile up.
    for (const QString& suffix : {QStringLiteral(" - Monedas"), QStringLiteral(" - Monedas"),
                                  QStringLiteral(" - Tipos Automotores")}) {
        QString seen;
        fixtures::ModalDriver modals;
        modals.then([&](QWidget& w) {
            seen = w.windowTitle();
            static_cast<QDialog&>(w).accept();
        });
        EXPECT_EQ(common::execWithCaptionSuffix(update, suffix), QDialog::Accepted);
        EXPECT_EQ(seen, "Actualizaciones del Sistema" + suffix);
        EXPECT_EQ(update.windowTitle(), "Actualizaciones del Sistema");
    }
}

// The screen learns its work from its caption and may refuse it by throwing; the caption is
// put back all the same.
struct ThrowingScreen : QDialog {
    // Refuses by throwing instead of showing the dialog.
    int exec() override { throw std::runtime_error("refused"); }
};

TEST(CaptionSuffix, CaptionIsRestoredWhenShowingThrows) {
    ThrowingScreen screen;
    screen.setWindowTitle(QStringLiteral("Actualizaciones del Sistema"));
    EXPECT_THROW(common::execWithCaptionSuffix(screen, QStringLiteral(" - Monedas")),
                 std::runtime_error);
    // The original caption is restored even though exec() threw.
    EXPECT_EQ(screen.windowTitle(), "Actualizaciones del Sistema");
}

} // namespace
