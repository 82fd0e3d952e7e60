// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/FileCopy.h"
#include "store/FileSync.h"

#include "maintenance/ArchiveError.h"
#include "maintenance/Backup.h"
#include "store/EngineError.h"
#include "store/OwnFiles.h"

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <functional>

namespace maintenance {

void copyFileWhole(const QString& from, const QString& to) {
    const QFileInfo target(to);
    // For to = "/d/T.db" the temporary is "/d/.T.db.copiando": it sits in the same directory, so
    // the rename below stays within one filesystem.
    const QString temporary = target.dir().filePath(QStringLiteral(".") + target.fileName() +
                                                    QStringLiteral(".copiando"));
    // Removes the partial temporary before building the error, so each throw below leaves nothing
    // beside `to`; the caller throws what it returns.
    const auto failed = [&](const QString& why) {
        QFile::remove(temporary);
        return ArchiveError(
            QStringLiteral("No se pudo copiar %1 en %2: %3.")
                .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to), why));
    };
    // Clears a temporary left by a killed copy, since the NewOnly open below refuses an existing
    // file.
    QFile::remove(temporary);
    QFile in;
    try {
        store::openRegularFile(in, from);
    } catch (const store::EngineError&) {
        const QString why = store::notRegularReason(from);
        throw failed(why.isEmpty() ? QStringLiteral("no se puede leer") : why);
    }
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw failed(store::fileErrorText(out, errno));
    // Reads in 64 KiB chunks until read returns 0 at end of file; a short write counts as failure.
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n < 0) throw failed(store::fileErrorText(in, errno));
        if (n == 0) break;
        if (out.write(chunk.constData(), n) != n) throw failed(store::fileErrorText(out, errno));
    }
    if (!out.flush()) throw failed(store::fileErrorText(out, errno));
    out.close();
    // A copy the disk did not take is a failed copy, whatever the write calls said.
    const auto synced = [&](const std::function<void()>& sync) {
        try {
            sync();
        } catch (const store::EngineError&) {
            throw failed(QStringLiteral("el disco no confirmó la escritura"));
        }
    };
    synced([&] { store::syncFile(temporary); });
    // Renames only after the temporary is synced, so `to` switches from the old content to the
    // whole copy in one step; the directory sync then makes the new name durable.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(to).constData()) !=
        0)
        throw failed(QStringLiteral("no se pudo dar el nombre final"));
    synced([&] { store::syncDirectory(target.absolutePath()); });
}

StagingFolder::StagingFolder(const QString& parentDir, const QString& name)
    : path_(QDir(parentDir).filePath(name)) {
    // Left by a run that was killed, or planted: a link of that name goes, never its target.
    if (!store::removeOwnFolder(path_) || !store::makeOwnFolder(path_))
        throw ArchiveError(
            QStringLiteral("No se puede escribir en %1.").arg(QDir::toNativeSeparators(parentDir)));
}

// The result of the removal is ignored, so the destructor never throws.
StagingFolder::~StagingFolder() {
    store::removeOwnFolder(path_);
}

// Scans the entries in listing order and returns the first case-insensitive match: with "BACK"
// present, "Back" yields dir/BACK.
QString entryIgnoringCase(const QString& dir, const QString& name) {
    const QDir d(dir);
    for (const QString& e :
         d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (e.compare(name, Qt::CaseInsensitive) == 0) return d.filePath(e);
    return d.filePath(name);
}

} // namespace maintenance
