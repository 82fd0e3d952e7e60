// SPDX-License-Identifier: GPL-3.0-or-later
// A disk or stick that takes every write but fails every sync (EIO): nothing written to it
// may be told done. Each task fails with its own message and leaves what it replaces as it
// was.
#include "declarations/ExportFile.h"
#include "declarations/ExportWriters.h"
#include "declarations/Failures.h"
#include "fixtures/DeclarationData.h"
#include "fixtures/PartyEntry.h"
#include "maintenance/ArchiveError.h"
#include "maintenance/Backup.h"
#include "maintenance/Repair.h"
#include "maintenance/Restore.h"
#include "maintenance/Update.h"
#include "reliability/Harness.h"
#include "reliability/Tasks.h"
#include "store/EngineError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>

#include <dlfcn.h>
#include <unistd.h>

namespace {

// Read by both sync overrides; it is true only while a FailingSyncs object is alive.
std::atomic<bool> syncsFail{false};

// The flag is checked before the real function is looked up, so a failing sync never reaches the
// disk. Otherwise the call goes to the next definition of the symbol after this one.
template <class Sync> int realOrFailing(const char* name, int fd) {
    if (syncsFail.load()) {
        errno = EIO;
        return -1;
    }
    static const auto real = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, name));
    return real(fd);
}

} // namespace

// Every sync of the process, the program's and the engine's, goes through these while the
// tests run.
extern "C" int fsync(int fd) {
    return realOrFailing<int (*)(int)>("fsync", fd);
}
extern "C" int fdatasync(int fd) {
    return realOrFailing<int (*)(int)>("fdatasync", fd);
}

namespace reliability {
namespace {

// Makes every sync fail for one scope and lets them work again when the scope ends. It cannot be
// copied, so the flag is cleared exactly once.
struct FailingSyncs {
    FailingSyncs() { syncsFail = true; }
    ~FailingSyncs() { syncsFail = false; }
    FailingSyncs(const FailingSyncs&) = delete;
    FailingSyncs& operator=(const FailingSyncs&) = delete;
};

TEST(FailingSyncs, NothingIsToldWritten) {
    fixtures::TestDatabase db;
    db.load("TRetenidos", fixtures::kWithheldParties);
    QTemporaryDir elsewhere;
    const QString archive = archiveOfAnotherDatabase(elsewhere.path());
    provideIndicesUpdate(db.dir());
    // The declaration file is built while syncs still work, so only the export step runs under the
    // failure.
    fixtures::DeclarationModule declared(fixtures::workedExampleRows());
    const declarations::DeclarationFile file =
        declarations::buildDeclarationFile(*declared.dm, {1, 2007, 12});
    const QString backups = QDir(elsewhere.path()).filePath(QStringLiteral("respaldos"));
    const QString exports = QDir(elsewhere.path()).filePath(QStringLiteral("ddjj"));
    QDir().mkpath(exports);

    // Each case pairs a writing task with a snapshot of what it must leave untouched.
    struct Case {
        const char* name;
        std::function<void()> task;
        // What must not be there, or must be as before, after the failure.
        std::function<QByteArray()> state;
    };
    const QDate day(2026, 12, 9);
    const std::vector<Case> cases = {
        {"respaldo", [&] { maintenance::backupDatabase(db.dir(), backups, day); },
         [&] { return folderFiles(backups); }},
        {"recuperación", [&] { maintenance::restoreDatabase(archive, db.dir(), kRestoreMoment); },
         [&] { return tableRows(db.dir(), allTables()); }},
        {"actualización",
         [&] {
             AcceptingDialogs dialogs;
             // The update reports a failure as a status rather than an exception. Turning it into
             // an ArchiveError lets told() see it as a failure.
             if (maintenance::runUpdate(*maintenance::findUpdateKind("Ind"), db.dir(), dialogs,
                                        {}) != maintenance::UpdateStatus::Done)
                 throw maintenance::ArchiveError(dialogs.shown.join(u'\n'));
         },
         [&] {
             return tableRows(db.dir(), {"TValores_indices_act", "TCoeficiente_x_indice"});
         }},
        {"reparación",
         [&] {
             // A failed repair is likewise turned into a thrown error carrying its message.
             const maintenance::TableRepair r = maintenance::repairTable(db.dir(), "TRETENIDOS");
             if (!r.repaired) throw maintenance::ArchiveError(r.failure);
         },
         [&] { return tableRows(db.dir(), {"TRetenidos"}); }},
        {"exportación",
         [&] {
             declarations::SilentExportView view;
             declarations::writeToDirectory(file, exports, view);
         },
         [&] { return exportFiles(exports); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The snapshot is taken while syncs still work.
        const QByteArray before = c.state();
        QString failure;
        {
            // The inner scope lets syncs work again before the state is read back and the tables
            // are checked.
            const FailingSyncs failing;
            failure = told(c.task);
        }
        EXPECT_FALSE(failure.isEmpty()) << "dijo que terminó";
        EXPECT_TRUE(toldInSpanish(failure)) << failure.toStdString();
        EXPECT_EQ(c.state(), before);
        // Every case, even the backup and the export, must leave the database's tables sound.
        EXPECT_TRUE(unsoundTables(db.dir()).isEmpty());
    }
}

} // namespace
} // namespace reliability
