// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace store {

// Replaces a set of files of a directory by files prepared in a staging folder inside it, as
// one step that survives a kill or a power cut: a journal in the directory records the swap
// before the first rename, so recoverInterruptedSwap either undoes a swap that was not
// complete or finishes one that was. The directory never holds a mix of old and new files
// once it is opened again.
class FileSwap {
public:
    // `stagingDir` must be a folder directly inside `dir` (same file system).
    FileSwap(QString dir, QString stagingDir);

    // Moves `oldFiles` (names in the directory) out and `newFiles` (names in the staging
    // folder) in. On a failure everything is put back and EngineError is raised.
    void run(const QStringList& oldFiles, const QStringList& newFiles);

    // Tests stop a swap at each of its steps (1, 2, ...) to see what a kill leaves.
    static void setStepHook(std::function<void(int step)> hook);

private:
    void step();
    QString dir_, staging_;
    int step_ = 0;
};

// Finishes or undoes a swap that was interrupted; removes what it left behind. Does nothing
// when the directory has no journal.
void recoverInterruptedSwap(const QString& dir);

} // namespace store
