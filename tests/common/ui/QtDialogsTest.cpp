// SPDX-License-Identifier: GPL-3.0-or-later
// The message boxes of the program: exact caption and text, "\r" as a line break, Spanish
// buttons, no icon except on the error box, and the answer each button gives.
#include "common/ui/QtDialogs.h"
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

using Answer = ports::Dialogs::Answer;
using Buttons = ports::Dialogs::Buttons;

namespace {

// Sorted so the comparison does not depend on the order in which the box returns its buttons.
QStringList buttonTexts(QMessageBox& box) {
    QStringList out;
    for (QAbstractButton* b : box.buttons())
        out << b->text();
    out.sort();
    return out;
}

TEST(QtDialogs, MessageBoxesShowTheTextAsGivenWithSpanishButtons) {
    struct Case {
        const char* name;
        Buttons buttons;
        QMessageBox::StandardButton press; // 0: close the window
        Answer answer;
        QStringList texts;
    };
    // Each button set is tried with each way out; closing the window counts as No for YesNo and as
    // Cancel for OkCancel.
    const Case cases[] = {
        {"ok", Buttons::Ok, QMessageBox::Ok, Answer::Ok, {"Aceptar"}},
        {"yes", Buttons::YesNo, QMessageBox::Yes, Answer::Yes, {"&No", "&Sí"}},
        {"no", Buttons::YesNo, QMessageBox::No, Answer::No, {"&No", "&Sí"}},
        {"closing a question is No",
         Buttons::YesNo,
         QMessageBox::NoButton,
         Answer::No,
         {"&No", "&Sí"}},
        {"ok of a diskette prompt",
         Buttons::OkCancel,
         QMessageBox::Ok,
         Answer::Ok,
         {"Aceptar", "Cancelar"}},
        {"cancel", Buttons::OkCancel, QMessageBox::Cancel, Answer::Cancel, {"Aceptar", "Cancelar"}},
        {"closing a prompt is Cancel",
         Buttons::OkCancel,
         QMessageBox::NoButton,
         Answer::Cancel,
         {"Aceptar", "Cancelar"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        common::QtDialogs dialogs;
        QString caption, text;
        QStringList texts;
        // These start at values the box must not have, so a box that never appears fails the
        // checks.
        QMessageBox::Icon icon = QMessageBox::Warning;
        Qt::TextFormat format = Qt::AutoText;
        fixtures::ModalDriver modals;
        modals.then([&](QWidget& w) {
            auto& box = static_cast<QMessageBox&>(w);
            caption = box.windowTitle();
            text = box.text();
            texts = buttonTexts(box);
            icon = box.icon();
            format = box.textFormat();
            // NoButton means the window is closed instead of a button being clicked.
            if (c.press == QMessageBox::NoButton)
                box.close();
            else
                box.button(c.press)->click();
        });
        const Answer a = dialogs.message(
            "  Atención", "No se ha/n Encontrado <el/los> Archivo/s.\r\rSe habilitará", c.buttons);
        EXPECT_EQ(a, c.answer);
        EXPECT_EQ(caption, "  Atención");
        EXPECT_EQ(text, "No se ha/n Encontrado <el/los> Archivo/s.\n\nSe habilitará");
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(icon, QMessageBox::NoIcon);
        EXPECT_EQ(texts, c.texts);
    }
}

TEST(QtDialogs, TheErrorBoxHasItsIcon) {
    common::QtDialogs dialogs;
    fixtures::ModalDriver modals;
    modals.thenMessageBox(QMessageBox::Ok);
    dialogs.error("Archivo TMeses.DB: dañado.");
    ASSERT_EQ(modals.messages.size(), 1u);
    // Only the error box carries an icon, Critical, and its text is shown unchanged.
    EXPECT_EQ(modals.messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(modals.messages[0].text, "Archivo TMeses.DB: dañado.");
}

} // namespace
