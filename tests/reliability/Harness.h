// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ports/Dialogs.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace reliability {

// The rows of `tables` as the program reads them after opening the directory (which finishes
// or undoes an interrupted swap and rolls interrupted transactions back), one text per table.
// Throws EngineError when the directory does not open.
QByteArray tableRows(const QString& databaseDir, const QStringList& tables);
// The files of a directory (not its subfolders) with their contents.
QByteArray folderFiles(const QString& dir);
// The table files of the directory that fail the engine's integrity check, with what it said;
// a directory that does not open is one entry with the reason.
QStringList unsoundTables(const QString& databaseDir);

// Copies a directory tree; `to` is emptied first.
void copyTree(const QString& from, const QString& to);

// Dialogs that take every message as the user would, answering OK or yes, and keep them.
struct AcceptingDialogs : ports::Dialogs {
    Answer message(const QString& caption, const QString& text, Buttons buttons) override {
        shown << caption + QStringLiteral(": ") + text;
        return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }
    void error(const QString& text) override { errors << text; }
    void beep() override {}
    void notice(ports::Notice which) override {
        shown << QString::fromUtf8(ports::noticeName(which));
    }
    bool confirm(ports::Confirmation) override { return true; }
    QStringList shown, errors;
};

// A task that writes: run in a child process, killed at each of its write points in turn.
struct KillTask {
    // The folders the task reads and writes, put back as they were before every run.
    QStringList dirs;
    // The database directory, checked after every run.
    QString databaseDir;
    // Runs in the child: opens what it needs, calls faults::arm() given here, then works.
    std::function<void(const std::function<void()>& arm)> run;
    // What must be wholly old or wholly new after any kill, in units that change on their own
    // (the groups of an update); most tasks have one.
    std::function<QByteArrayList()> state;
    // False for a task whose rows stay the same (a rebuild): only the files' soundness and
    // the rows are checked.
    bool changesRows = true;
    // Runs after each kill before anything has opened the database, on the files as the
    // kill left them; what it returns are faults of that kill.
    std::function<QStringList()> rightAfterKill;
};

struct KillReport {
    int points = 0;   // write points of the whole run, each one a kill tried
    int mixed = 0;    // kills that left neither the old nor the new state
    int unsound = 0;  // kills after which a table file failed its check or did not open
    int oldState = 0; // kills that left the old state
    QStringList faults;
};

// A counting run, then one run killed at each point; the report is also printed on stdout
// and recorded on the running test.
KillReport killAtEveryWrite(const char* name, const KillTask& task);

// A task run in this process with the engine's write points failing one at a time.
struct FailTask {
    QStringList dirs;
    // Opens what the task needs (after the layer is installed; `dirs` are as before, and a
    // task may also make its fixture afresh here) and returns the task, which
    // may run more than once and returns what the user was told of a failure: empty when it
    // went through.
    std::function<std::function<QString()>()> open;
    // Read while the task's own objects are open.
    std::function<QByteArrayList()> state;
    bool changesRows = true;
    // The engine's points all come after the task's work (the update opens the tables again
    // once the files are in place): a failure there is told, and the work stays done.
    bool failsAfterItsWork = false;
};

struct FailReport {
    int points = 0;   // engine write points of the task, each one failed in turn
    int refused = 0;  // failures told to the user with the data as before
    int absorbed = 0; // failures the engine got over, the task done whole
    int silent = 0;   // the task said nothing, yet the data is not the new state
    int changed = 0;  // the task failed, yet the data is not the old state (or the new one,
                      // for a task that fails after its work)
    int english = 0;  // a message in the engine's words reached the user
    int stuck = 0;    // the same task did not go through afterwards
    QStringList faults;
};

// What the screens tell the user of a failed action: its Spanish message, or empty when it
// went through.
QString told(const std::function<void()>& action);

// True when the text reads as the program's own Spanish, with no English or SQL of the engine.
bool toldInSpanish(const QString& text);

// For each engine write point N of the task: fail it (an I/O error, or a full disk for the
// writes), check what the user was told and that the data is as before, then run the task
// again without faults and check that it goes through.
FailReport failAtEveryWrite(const char* name, const FailTask& task, int fault);

} // namespace reliability
