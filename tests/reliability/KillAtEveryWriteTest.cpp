// SPDX-License-Identifier: GPL-3.0-or-later
// Every task that writes several rows or files, run in a child process killed at each of its
// write points in turn: the engine's writes, syncs, truncations and removals of its files,
// and the program's own syncs and renames. After each kill the database opens as the program
// opens it, every table file passes the engine's integrity check, and what the task touched
// is wholly as before or wholly as after.
#include "declarations/DeclarationRules.h"
#include "declarations/ExportFile.h"
#include "declarations/ExportWriters.h"
#include "fixtures/DeclarationData.h"
#include "fixtures/PartyEntry.h"
#include "maintenance/Backup.h"
#include "maintenance/Repair.h"
#include "maintenance/Restore.h"
#include "maintenance/Update.h"
#include "operation_register/OperationRegister.h"
#include "operations/OperationCommit.h"
#include "operations/PartyRules.h"
#include "reliability/Harness.h"
#include "reliability/Tasks.h"
#include "store/CsvTable.h"
#include "store/TDModulo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace reliability {
namespace {

void expectWhole(const char* name, const KillTask& task) {
    const KillReport r = killAtEveryWrite(name, task);
    EXPECT_GT(r.points, 0);
    EXPECT_EQ(r.mixed, 0);
    EXPECT_EQ(r.unsound, 0);
    EXPECT_TRUE(r.faults.isEmpty()) << r.faults.join(u'\n').toStdString();
}

// A task on a data module that the child opens over the files of `m`: `prepare` stands it
// where the screen leaves it, then the work that is killed runs.
template <class Prepare, class Work>
KillTask onModule(fixtures::TestModule& m, const ports::Clock* clock, const QStringList& tables,
                  Prepare prepare, Work work) {
    KillTask task;
    task.dirs = {m.db.dir()};
    task.databaseDir = m.db.dir();
    task.run = [&m, clock, prepare, work](const std::function<void()>& arm) {
        AcceptingDialogs dialogs;
        store::TDModulo dm(dialogs, m.tmp.path(), m.config);
        if (clock) dm.setClock(*clock);
        prepare(dm);
        arm();
        work(dm);
    };
    task.state = [&m, tables] { return QByteArrayList{tableRows(m.db.dir(), tables)}; };
    return task;
}

// After each kill the office's maintenance is run on the files as they were left: the repair
// and the backup succeed and the verification finds nothing wrong.
TEST(KillAtEveryWrite, CommitOfAnOperationWithParties) {
    fixtures::PartyEntry e;
    enterOperationWithTwoParties(e);
    e.dm.reset();
    KillTask task = onModule(e, nullptr, kCommitTables, openScratchOperation,
                             [](store::TDModulo& dm) { operations::commitScratchOperation(dm); });
    task.rightAfterKill = [&e] { return maintenanceAfterACrash(e.db.dir(), kCommitTables); };
    expectWhole("commit", task);
}

TEST(KillAtEveryWrite, CreationOfADeclaration) {
    fixtures::DeclarationModule m(fixtures::pendingOperationRows());
    m.dm.reset();
    expectWhole("declaration",
                onModule(
                    m, &m.clock, kDeclarationTables, [](store::TDModulo&) {},
                    [](store::TDModulo& dm) {
                        NewPeriod period(dm, 2008, 1);
                        if (!declarations::DeclarationRules::of(dm).newDeclaration(period)) throw 1;
                    }));
}

TEST(KillAtEveryWrite, AnnulmentOfAReceipt) {
    fixtures::DeclarationModule m(fixtures::pendingOperationRows());
    m.dm.reset();
    expectWhole("annulment", onModule(m, &m.clock, {"TOperaciones"}, standOnAReceiptInForce,
                                      operation_register::annul));
}

TEST(KillAtEveryWrite, ImportOfACsvFile) {
    fixtures::TestDatabase db;
    db.load("TRetenidos", fixtures::kWithheldParties);
    KillTask task;
    task.dirs = {db.dir()};
    task.databaseDir = db.dir();
    task.run = [&](const std::function<void()>& arm) {
        store::Database opened(db.dir(), store::Database::Checks::Off);
        opened.open();
        arm();
        store::importCsv(opened, store::tableDef("TRetenidos"), moreWithheldParties());
    };
    task.state = [&] { return QByteArrayList{tableRows(db.dir(), {"TRetenidos"})}; };
    expectWhole("import", task);
}

TEST(KillAtEveryWrite, RestoreOfAnArchive) {
    fixtures::TestDatabase db;
    db.load("TRetenidos", fixtures::kWithheldParties);
    QTemporaryDir archives;
    const QString archive = archiveOfAnotherDatabase(archives.path());
    KillTask task;
    task.dirs = {db.dir()};
    task.databaseDir = db.dir();
    task.run = [&](const std::function<void()>& arm) {
        arm();
        maintenance::restoreDatabase(archive, db.dir(), kRestoreMoment);
    };
    task.state = [&] { return QByteArrayList{tableRows(db.dir(), allTables())}; };
    task.rightAfterKill = [&db] { return maintenanceAfterACrash(db.dir(), {"TRetenidos"}); };
    expectWhole("restore", task);
}

// The two tables of the indices update are one set: both old or both new.
TEST(KillAtEveryWrite, UpdateOfTheIndices) {
    fixtures::TestDatabase db;
    provideIndicesUpdate(db.dir());
    KillTask task;
    task.dirs = {db.dir()};
    task.databaseDir = db.dir();
    task.run = [&](const std::function<void()>& arm) {
        AcceptingDialogs dialogs;
        arm();
        if (maintenance::runUpdate(*maintenance::findUpdateKind("Ind"), db.dir(), dialogs, {}) !=
            maintenance::UpdateStatus::Done)
            throw 1;
    };
    const QStringList tables = {"TValores_indices_act", "TCoeficiente_x_indice"};
    task.state = [&] { return QByteArrayList{tableRows(db.dir(), tables)}; };
    task.rightAfterKill = [&] { return maintenanceAfterACrash(db.dir(), tables); };
    expectWhole("update", task);
}

TEST(KillAtEveryWrite, RebuildOfATableByTheRepair) {
    fixtures::TestDatabase db;
    db.load("TRetenidos", fixtures::kWithheldParties);
    KillTask task;
    task.dirs = {db.dir()};
    task.databaseDir = db.dir();
    task.changesRows = false;
    task.run = [&](const std::function<void()>& arm) {
        arm();
        if (!maintenance::repairTable(db.dir(), "TRETENIDOS").repaired) throw 1;
    };
    task.state = [&] { return QByteArrayList{tableRows(db.dir(), {"TRetenidos"})}; };
    expectWhole("repair", task);
}

// The export file is whole under its final name or absent.
TEST(KillAtEveryWrite, TheExportFile) {
    fixtures::DeclarationModule m(fixtures::workedExampleRows());
    const declarations::DeclarationFile file =
        declarations::buildDeclarationFile(*m.dm, {1, 2007, 12});
    QTemporaryDir destination;
    KillTask task;
    task.dirs = {destination.path()};
    task.databaseDir = m.db.dir();
    task.run = [&](const std::function<void()>& arm) {
        declarations::SilentExportView view;
        arm();
        declarations::writeToDirectory(file, destination.path(), view);
    };
    task.state = [&] { return QByteArrayList{exportFiles(destination.path())}; };
    expectWhole("export", task);
}

} // namespace
} // namespace reliability
