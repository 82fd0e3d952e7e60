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
#include "fixtures/OlderFiles.h"
#include "fixtures/PartyEntry.h"
#include "maintenance/Backup.h"
#include "maintenance/BackupHistory.h"
#include "maintenance/Repair.h"
#include "maintenance/Restore.h"
#include "maintenance/Update.h"
#include "operation_register/OperationRegister.h"
#include "operations/OperationCommit.h"
#include "operations/PartyRules.h"
#include "reliability/Harness.h"
#include "reliability/Tasks.h"
#include "store/CsvTable.h"
#include "store/Database.h"
#include "store/EngineError.h"
#include "store/SchemaCheck.h"
#include "store/TDModulo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <set>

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

// The first open after the program was updated upgrades each file of the first version in a
// transaction of its own. Right after any kill every file is wholly of one version or the
// other: it passes the exact check of the version it states. The next open finishes the rest.
TEST(KillAtEveryWrite, UpgradeOfTheFilesAtTheFirstOpen) {
    fixtures::TestDatabase db;
    db.load("TRetenidos", fixtures::kWithheldParties);
    db.load("TOperaciones", "Operacion_id,Agente_id,Numero_comprobante,Fecha_operacion,Col01,"
                            "Col02,Anulado\n1,1,10,02/01/2019,ABC,123,N\n2,1,11,03/01/2019,XYZ,"
                            "987,N\n");
    fixtures::makeVersionZero(db.dir());
    KillTask task;
    task.dirs = {db.dir()};
    task.databaseDir = db.dir();
    task.changesRows = false;
    task.run = [&](const std::function<void()>& arm) {
        arm();
        store::Database(db.dir()).open();
    };
    // Read without the program's open, which would upgrade the files before the task ran.
    task.state = [&] {
        QByteArrayList rows;
        for (const char* table : {"TOperaciones", "TRetenidos"}) {
            store::Connection conn(db.path(QStringLiteral("%1.DB").arg(table)),
                                   store::Connection::Mode::ReadOnly);
            store::Statement all(conn, QStringLiteral("SELECT * FROM main.%1").arg(table));
            QByteArray text;
            while (all.step())
                for (int i = 0; i < all.columnCount(); ++i)
                    text +=
                        all.column(i).asText().toUtf8() + (i + 1 < all.columnCount() ? "," : "\n");
            rows << text;
        }
        return rows;
    };
    int halfway = 0; // kills that left some files upgraded and others not yet
    task.rightAfterKill = [&] {
        QStringList faults;
        const store::TableFiles files(db.dir());
        std::set<int> versions;
        for (const store::TableDef& def : store::catalog()) {
            if (def.group != store::Group::Agent) continue;
            const QString path = files.pathOf(def);
            store::Database::recoverFile(path);
            try {
                store::Connection conn(path, store::Connection::Mode::ReadOnly);
                versions.insert(store::checkExactSchema(conn, QStringLiteral("main"), def));
            } catch (const store::EngineError& e) {
                faults << def.name + QStringLiteral(": ") + e.message();
            }
        }
        if (versions.size() > 1) ++halfway;
        return faults;
    };
    expectWhole("upgrade", task);
    EXPECT_GT(halfway, 0);
    EXPECT_EQ(fixtures::fileVersions(db.dir())["TOperaciones"], 0) << "the files were put back";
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

// The verified archives of a folder by day.
QSet<QDate> verifiedDays(const QString& folder) {
    QSet<QDate> days;
    for (const QString& f : QDir(folder).entryList(QDir::Files))
        if (const auto day = maintenance::archiveDay(f);
            day && maintenance::isVerifiedArchive(QDir(folder).filePath(f)))
            days.insert(*day);
    return days;
}

// A backup into two places that already hold a history (one of them an archive of today):
// wherever it is stopped, each place still holds verified every archive that the history
// keeps, and one that it drops is gone only if today's archive there is verified. So no
// kill leaves fewer verified archives than there were.
TEST(KillAtEveryWrite, BackupWithHistory) {
    fixtures::TestDatabase db;
    db.load("TRetenidos", fixtures::kWithheldParties);
    QTemporaryDir stick;
    const QDate today(2026, 6, 15);
    const QString respaldo = maintenance::defaultBackupDirectory(db.dir());
    const QString first = maintenance::backupDatabase(db.dir(), respaldo, QDate(2026, 6, 1));
    for (int day = 1; day <= 9; ++day) {
        const QString name = maintenance::backupArchiveName(QDate(2026, 6, day));
        if (day > 1) {
            ASSERT_TRUE(QFile::copy(first, QDir(respaldo).filePath(name)));
        }
        ASSERT_TRUE(QFile::copy(first, QDir(stick.path()).filePath(name)));
    }
    ASSERT_TRUE(QFile::copy(first, QDir(respaldo).filePath(maintenance::backupArchiveName(today))));
    db.load("TMeses", "Nro_mes,Mes\n1,ENERO\n");
    const QList<maintenance::BackupPlace> places = {{"Respaldo", respaldo, true, {}},
                                                    {stick.path(), stick.path(), false, {}}};
    QList<QSet<QDate>> before;
    for (const auto& p : places)
        before.push_back(verifiedDays(p.path));

    KillTask task;
    task.dirs = {db.dir(), stick.path()};
    task.databaseDir = db.dir();
    task.changesRows = false;
    task.run = [&](const std::function<void()>& arm) {
        arm();
        if (!maintenance::backupToPlaces(db.dir(), places, today).allWritten()) throw 1;
    };
    // Empty while the archives are as the promise says; else what is missing.
    task.state = [&] {
        QByteArray faults;
        for (qsizetype i = 0; i < places.size(); ++i) {
            const QSet<QDate> now = verifiedDays(places[i].path);
            QList<QDate> all = before[i].values();
            all << today;
            const QSet<QDate> kept = maintenance::daysToKeep(all, today);
            for (const QDate& d : before[i])
                if (!now.contains(d) && (kept.contains(d) || !now.contains(today)))
                    faults += places[i].configured.toUtf8() + ": " + d.toString().toUtf8() + "\n";
        }
        return QByteArrayList{faults};
    };
    expectWhole("backup with history", task);

    // Run whole, each place is left with exactly what the history keeps.
    ASSERT_TRUE(maintenance::backupToPlaces(db.dir(), places, today).allWritten());
    for (qsizetype i = 0; i < places.size(); ++i) {
        QList<QDate> all = before[i].values();
        all << today;
        EXPECT_EQ(verifiedDays(places[i].path), maintenance::daysToKeep(all, today));
        EXPECT_LT(verifiedDays(places[i].path).size(), all.size());
    }
}

} // namespace
} // namespace reliability
