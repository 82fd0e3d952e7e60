// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ui/Program.h"
#include "realinput/Desk.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QTemporaryDir>

#include <memory>

namespace realinput {

// The program started on a machine where it never ran (no engine configuration, no database),
// with a person at the display. A failed scenario leaves a picture of the display in the build
// folder (`realinput-fallos`).
class ProgramAtDesk : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The database folder the first start made.
    QString databaseDir() const;
    // A table's rows as `tramvel-admin exportar-tabla` writes them (CSV, header first).
    QStringList tableRows(const QString& table) const;
    // A table's rows, each a map from column name to the text `exportar-tabla` writes.
    QList<QMap<QString, QString>> records(const QString& table) const;
    // Runs a tramvel-admin command on the program's database; its standard output.
    QString admin(const QStringList& args) const;

    // The date check of the first activation, confirmed with the machine's day.
    void confirmDate();
    // Presses OK on the message box of that caption and text (checked).
    void answer(const QString& caption, const QString& text, const QString& keys = "Return");

    QTemporaryDir home_;
    Desk desk;
    std::unique_ptr<app::Program> program_;
};

} // namespace realinput
