// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/FileSwap.h"
#include "store/FileSync.h"

#include "store/EngineError.h"
#include "store/OwnFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>

namespace store {

namespace {

// Name of the journal kept in the directory during a swap; while it exists, recoverInterruptedSwap
// has a swap to finish or undo.
constexpr const char* kJournal = ".tramvel-cambio.journal";
// Folder in the directory where the replaced files wait until the swap is complete; run empties it
// first and cleanUp removes it.
constexpr const char* kOldFolder = ".tramvel-cambio-anterior";

// A function-local static, so one hook is shared by every FileSwap; it is empty unless a test sets
// it, and then step() only tests it.
std::function<void(int)>& stepHook() {
    static std::function<void(int)> hook;
    return hook;
}

// Calls rename(2) itself, which swaps one name for another in a single step within one file system
// and replaces a file already at `to`; on failure it returns false and leaves errno for the caller
// to read.
bool moveFile(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The journal's contents: whether every new file is in place, the staging folder's bare name, and
// the names moved out and in.
struct Journal {
    bool complete = false;
    QString staging; // folder name inside the directory
    QStringList oldFiles, newFiles;

    static QString path(const QString& dir) { return QDir(dir).filePath(QLatin1String(kJournal)); }

    // Writes the whole text, syncs its data, lets QSaveFile rename it over any earlier journal,
    // then syncs the directory; a reader therefore finds either the earlier journal or this one,
    // never a part.
    void write(const QString& dir) const {
        QSaveFile f(path(dir));
        if (!f.open(QIODevice::WriteOnly))
            throw EngineError(
                QStringLiteral("No se puede escribir en %1.").arg(QDir::toNativeSeparators(dir)));
        QByteArray text = "TRAMVEL-CAMBIO 1\n";
        text += complete ? "estado completo\n" : "estado cambiando\n";
        text += "preparado " + staging.toUtf8() + "\n";
        for (const QString& o : oldFiles)
            text += "anterior " + o.toUtf8() + "\n";
        for (const QString& n : newFiles)
            text += "nuevo " + n.toUtf8() + "\n";
        // QSaveFile syncs before its rename but does not say when the sync failed.
        if (f.write(text) != text.size() || !f.flush())
            throw EngineError(
                QStringLiteral("No se puede escribir en %1.").arg(QDir::toNativeSeparators(dir)));
        syncDescriptor(f.handle(), path(dir));
        if (!f.commit())
            throw EngineError(
                QStringLiteral("No se puede escribir en %1.").arg(QDir::toNativeSeparators(dir)));
        syncDirectory(dir);
    }

    // Fills `j` from the journal; false when the file cannot be opened, lacks the header line or
    // names something that is empty, holds a '/' or is "..". Lines without a blank, such as the
    // empty one after the last newline, are skipped.
    static bool read(const QString& dir, Journal& j) {
        QFile f(path(dir));
        if (!f.open(QIODevice::ReadOnly)) return false;
        const QList<QByteArray> lines = f.readAll().split('\n');
        if (lines.isEmpty() || lines.first() != "TRAMVEL-CAMBIO 1") return false;
        for (const QByteArray& line : lines.mid(1)) {
            const int blank = line.indexOf(' ');
            if (blank < 0) continue;
            const QByteArray key = line.left(blank);
            const QString value = QString::fromUtf8(line.mid(blank + 1));
            if (key == "estado") j.complete = value == QLatin1String("completo");
            if (key == "preparado") j.staging = value;
            if (key == "anterior") j.oldFiles << value;
            if (key == "nuevo") j.newFiles << value;
        }
        // A name with a folder in it was never written by a swap.
        for (const QString& n : j.oldFiles + j.newFiles + QStringList{j.staging})
            if (n.isEmpty() || n.contains(QLatin1Char('/')) || n == QLatin1String(".."))
                return false;
        return true;
    }
};

// Safe to call from any point of a swap: each file moves only if it sits where the swap put it. A
// new file goes back to staging only when staging lacks it, so a same-named old file not yet moved
// out stays where it is. The old files then return from the old folder.
void undo(const QString& dir, const Journal& j) {
    const QDir d(dir), staging(d.filePath(j.staging)), old(d.filePath(QLatin1String(kOldFolder)));
    for (const QString& n : j.newFiles)
        if (QFileInfo::exists(d.filePath(n)) && !QFileInfo::exists(staging.filePath(n)))
            moveFile(d.filePath(n), staging.filePath(n));
    for (const QString& o : j.oldFiles)
        if (QFileInfo::exists(old.filePath(o))) moveFile(old.filePath(o), d.filePath(o));
    trySyncDirectory(dir);
}

// The journal is removed last, so a crash before that point leaves it for the next open, which
// runs cleanUp again.
void cleanUp(const QString& dir, const Journal& j) {
    const QDir d(dir);
    removeOwnFolder(d.filePath(QLatin1String(kOldFolder)));
    if (!j.staging.isEmpty()) removeOwnFolder(d.filePath(j.staging));
    QFile::remove(Journal::path(dir));
    // A removal the disk did not take leaves a journal that the next open finishes again.
    trySyncDirectory(dir);
}

} // namespace

FileSwap::FileSwap(QString dir, QString stagingDir)
    : dir_(std::move(dir)), staging_(std::move(stagingDir)) {}

void FileSwap::setStepHook(std::function<void(int)> hook) {
    stepHook() = std::move(hook);
}

// Counts steps per swap and hands the count to the hook: with two old files and one new one, the
// steps are 1 after the first journal, 2 and 3 after the old moves, 4 after the new move, 5 after
// the complete journal and 6 after cleanup.
void FileSwap::step() {
    ++step_;
    if (stepHook()) stepHook()(step_);
}

void FileSwap::run(const QStringList& oldFiles, const QStringList& newFiles) {
    const QDir d(dir_);
    Journal j;
    // Only the folder's name is stored and read back relative to the directory, which is why the
    // staging folder must lie directly inside it.
    j.staging = QFileInfo(staging_).fileName();
    j.oldFiles = oldFiles;
    j.newFiles = newFiles;
    const QString old = d.filePath(QLatin1String(kOldFolder));
    // Removing any folder left by an earlier swap first keeps its files from being mixed with this
    // swap's old files.
    if (!removeOwnFolder(old) || !makeOwnFolder(old))
        throw EngineError(
            QStringLiteral("No se puede escribir en %1.").arg(QDir::toNativeSeparators(dir_)));
    // The journal reaches the disk before the first rename, so a kill during the moves always
    // leaves a record to undo them from.
    j.write(dir_);
    step();
    // Reads errno before undo and cleanUp, whose own system calls may overwrite it; the error is
    // returned, not thrown, so each call site throws it.
    const auto fail = [&](const QString& name) {
        const QString why = systemErrorText(errno);
        undo(dir_, j);
        cleanUp(dir_, j);
        return EngineError(QStringLiteral("No se pudo reemplazar %1: %2. La base de datos quedó "
                                          "como estaba.")
                               .arg(name, why));
    };
    for (const QString& o : oldFiles) {
        if (!moveFile(d.filePath(o), QDir(old).filePath(o))) throw fail(o);
        step();
    }
    for (const QString& n : newFiles) {
        if (!moveFile(QDir(staging_).filePath(n), d.filePath(n))) throw fail(n);
        step();
    }
    // Until this journal says "completo", recovery undoes the swap; once it does, recovery only
    // cleans up.
    try {
        syncDirectory(dir_);
        j.complete = true;
        j.write(dir_);
    } catch (const EngineError& e) {
        // The disk did not take the new names: the old files go back.
        undo(dir_, j);
        cleanUp(dir_, j);
        throw EngineError(e.code(), e.message() + QStringLiteral(" La base de datos quedó como "
                                                                 "estaba."));
    }
    step();
    cleanUp(dir_, j);
    step();
}

// Throws, touching nothing, when the journal cannot be read, because its file names cannot be
// trusted to move.
void recoverInterruptedSwap(const QString& dir) {
    if (!QFileInfo::exists(Journal::path(dir))) return;
    Journal j;
    if (!Journal::read(dir, j))
        throw EngineError(QStringLiteral("El registro de un reemplazo de archivos en %1 está "
                                         "dañado: consulte a la mesa de ayuda antes de seguir.")
                              .arg(QDir::toNativeSeparators(dir)));
    // A complete journal means every new file is already in place, so only the leftovers are
    // removed.
    if (!j.complete) undo(dir, j);
    cleanUp(dir, j);
}

} // namespace store
