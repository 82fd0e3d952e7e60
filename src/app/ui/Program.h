// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ui/Application.h"
#include "ports/ArchiveTools.h"
#include "ports/TimedateClock.h"

#include <QString>

#include <memory>

class QApplication;

namespace app {

// What the process sets once before any screen: the program's name, the log file and the
// Spanish texts of Qt's own dialogs.
void prepareProcess(QApplication& qapp);

// The program as the desktop starts it: every screen and the data module over the database of
// the alias, with the machine's clock for the date check. Throws store::EngineError (or any
// std::exception) when it cannot be put together.
class Program {
public:
    explicit Program(const QString& programDir);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Application& application() { return *application_; }
    // Shows the main window; its first activation runs the start-up sequence.
    void show();

private:
    const ports::BuiltInArchiver archiver_;
    ports::TimedateClock clock_;
    std::unique_ptr<Application> application_;
};

} // namespace app
