// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts in Spanish: the buttons of a standard dialog and an edit's context menu.
#include "common/ui/QtSpanish.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTranslator>

#include <memory>

namespace {

QStringList actionTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* a : menu.actions())
        if (!a->isSeparator()) texts << a->text();
    return texts;
}

} // namespace

TEST(QtSpanish, StandardDialogsAndContextMenusSpeakSpanish) {
    // Returns the installed translator, or null when Qt's Spanish catalogue is not found.
    QTranslator* translator = common::installQtSpanish(*qApp);
    ASSERT_NE(translator, nullptr) << "qtbase_es is missing: install qt6-translations-l10n";
    // The test takes ownership, so the translator is deleted when the test ends.
    const std::unique_ptr<QTranslator> removeAfter(translator);

    QDialogButtonBox box(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("Guardar"));
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));

    QLineEdit edit(QStringLiteral("TEXTO"));
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    const QStringList texts = actionTexts(*menu);
    // filter matches substrings, so an entry such as "&Copiar" followed by its shortcut text still
    // counts; exactly one entry must match.
    EXPECT_TRUE(texts.filter(QStringLiteral("&Copiar")).size() == 1)
        << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.filter(QStringLiteral("Seleccionar todo")).size() == 1);

    QFileDialog files;
    // A non-native dialog is built from Qt widgets, so findChildren can reach its labels.
    files.setOption(QFileDialog::DontUseNativeDialog);
    QStringList labels;
    for (const QLabel* l : files.findChildren<QLabel*>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("&Nombre de fichero:")))
        << labels.join(u'|').toStdString();
}
