// SPDX-License-Identifier: GPL-3.0-or-later
// Every task that writes, run in this process while the disk fails at one of the engine's
// write points after another (a write, a sync, a truncation, a removal, a file opened for
// writing): the user is told in Spanish, the data stays as it was, and the same task then
// goes through on the same open objects.
#include "declarations/DeclarationRules.h"
#include "declarations/Failures.h"
#include "fixtures/DeclarationData.h"
#include "fixtures/PartyEntry.h"
#include "maintenance/ArchiveError.h"
#include "maintenance/Repair.h"
#include "maintenance/Restore.h"
#include "maintenance/Update.h"
#include "operation_register/OperationRegister.h"
#include "operations/OperationCommit.h"
#include "operations/PartyRules.h"
#include "reliability/FaultVfs.h"
#include "reliability/Harness.h"
#include "reliability/Tasks.h"
#include "store/CsvTable.h"
#include "store/EngineError.h"
#include "store/TDModulo.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace reliability {
namespace {

using faults::Fault;

// `retries`: the task builds its result again after a failed first attempt, so a single fault
// may be absorbed rather than refused; it must still end whole or refused.
void expectRefusedWhole(const char* name, const FailTask& task, bool hasPoints = true,
                        bool retries = false) {
    for (const Fault fault : {Fault::IoError, Fault::DiskFull}) {
        const std::string label = std::string(name) + (fault == Fault::DiskFull ? "-full" : "-io");
        SCOPED_TRACE(label);
        const FailReport r = failAtEveryWrite(label.c_str(), task, static_cast<int>(fault));
        if (hasPoints) {
            EXPECT_GT(r.points, 0);
            EXPECT_GT(retries ? r.refused + r.absorbed : r.refused, 0);
        }
        EXPECT_TRUE(r.faults.isEmpty()) << r.faults.join(u'\n').toStdString();
    }
}

// A data module opened afresh over the files of a test module, as the program opens it;
// what it tells the user is kept.
struct OpenModule {
    explicit OpenModule(fixtures::TestModule& m, const ports::Clock* clock = nullptr)
        : dm(dialogs, m.tmp.path(), m.config) {
        if (clock) dm.setClock(*clock);
    }
    // The failure, or what the rules told the user, or nothing when all went well.
    QString told(const std::function<void()>& action) {
        dialogs = {};
        const QString failure = reliability::told(action);
        if (!failure.isEmpty()) return failure;
        return (dialogs.errors + dialogs.shown).join(u'\n');
    }
    AcceptingDialogs dialogs;
    store::TDModulo dm;
};

// The module is closed before the files are put back, and opened again over them.
template <class Action>
std::function<std::function<QString()>()> eachTimeAfresh(fixtures::TestModule& m,
                                                         const ports::Clock* clock, Action action) {
    return [&m, clock, action] {
        auto module = std::make_shared<OpenModule>(m, clock);
        return std::function<QString()>(
            [module, action] { return module->told([&] { action(module->dm); }); });
    };
}

TEST(FailingDiskAtEveryWrite, CommitOfAnOperationWithParties) {
    fixtures::PartyEntry e;
    enterOperationWithTwoParties(e);
    e.dm.reset();
    FailTask task;
    task.dirs = {e.db.dir()};
    task.open = eachTimeAfresh(e, nullptr, [](store::TDModulo& dm) {
        if (!dm.rules<operations::PartyRules>()) openScratchOperation(dm);
        dm.TOperaciones_temp->first();
        operations::commitScratchOperation(dm);
    });
    task.state = [&] { return QByteArrayList{tableRows(e.db.dir(), kCommitTables)}; };
    expectRefusedWhole("commit", task);
}

TEST(FailingDiskAtEveryWrite, CreationOfADeclaration) {
    fixtures::DeclarationModule m(fixtures::pendingOperationRows());
    m.dm.reset();
    FailTask task;
    task.dirs = {m.db.dir()};
    task.open = eachTimeAfresh(m, &m.clock, [](store::TDModulo& dm) {
        NewPeriod period(dm, 2008, 1);
        if (!declarations::DeclarationRules::of(dm).newDeclaration(period)) throw 1;
    });
    task.state = [&] { return QByteArrayList{tableRows(m.db.dir(), kDeclarationTables)}; };
    expectRefusedWhole("declaration", task);
}

TEST(FailingDiskAtEveryWrite, AnnulmentOfAReceipt) {
    fixtures::DeclarationModule m(fixtures::pendingOperationRows());
    m.dm.reset();
    FailTask task;
    task.dirs = {m.db.dir()};
    task.open = eachTimeAfresh(m, &m.clock, [](store::TDModulo& dm) {
        standOnAReceiptInForce(dm);
        operation_register::annul(dm);
    });
    task.state = [&] { return QByteArrayList{tableRows(m.db.dir(), {"TOperaciones"})}; };
    expectRefusedWhole("annulment", task);
}

TEST(FailingDiskAtEveryWrite, ImportOfACsvFile) {
    fixtures::TestDatabase db;
    db.load("TRetenidos", fixtures::kWithheldParties);
    FailTask task;
    task.dirs = {db.dir()};
    task.open = [&] {
        auto opened = std::make_shared<store::Database>(db.dir(), store::Database::Checks::Off);
        opened->open();
        return std::function<QString()>([&db, opened] {
            return told([&] {
                store::importCsv(*opened, store::tableDef("TRetenidos"), moreWithheldParties());
            });
        });
    };
    task.state = [&] { return QByteArrayList{tableRows(db.dir(), {"TRetenidos"})}; };
    expectRefusedWhole("import", task);
}

TEST(FailingDiskAtEveryWrite, RebuildOfATableByTheRepair) {
    fixtures::TestDatabase db;
    db.load("TRetenidos", fixtures::kWithheldParties);
    FailTask task;
    task.dirs = {db.dir()};
    task.changesRows = false;
    task.open = [&] {
        return std::function<QString()>([&] {
            const maintenance::TableRepair r = maintenance::repairTable(db.dir(), "TRETENIDOS");
            return r.repaired ? QString() : r.failure;
        });
    };
    task.state = [&] { return QByteArrayList{tableRows(db.dir(), {"TRetenidos"})}; };
    expectRefusedWhole("repair", task, true, true);
}

// The update closes the data module, swaps the files and opens it again.
TEST(FailingDiskAtEveryWrite, UpdateOfTheIndices) {
    std::unique_ptr<fixtures::TestModule> m;
    AcceptingDialogs dialogs;
    maintenance::UpdateHooks hooks;
    hooks.closeAll = [&] { m->dm->closeAll(); };
    hooks.openAll = [&] { m->dm->openAll(); };
    FailTask task;
    task.open = [&] {
        m.reset();
        m = std::make_unique<fixtures::TestModule>();
        provideIndicesUpdate(m->db.dir());
        m->create();
        return std::function<QString()>([&] {
            dialogs = {};
            const maintenance::UpdateStatus status = maintenance::runUpdate(
                *maintenance::findUpdateKind("Ind"), m->db.dir(), dialogs, hooks);
            if (!dialogs.errors.isEmpty()) return dialogs.errors.join(u'\n');
            return status == maintenance::UpdateStatus::Done ? QString()
                                                             : dialogs.shown.join(u'\n');
        });
    };
    task.state = [&] {
        return QByteArrayList{tableRows(m->db.dir(), {"TValores_indices_act"}),
                              tableRows(m->db.dir(), {"TCoeficiente_x_indice"})};
    };
    task.failsAfterItsWork = true;
    expectRefusedWhole("update", task);
}

// The restore checks and swaps files outside the engine; its engine points, if any, are
// tried all the same.
TEST(FailingDiskAtEveryWrite, RestoreOfAnArchive) {
    fixtures::TestDatabase db;
    db.load("TRetenidos", fixtures::kWithheldParties);
    QTemporaryDir archives;
    const QString archive = archiveOfAnotherDatabase(archives.path());
    FailTask task;
    task.dirs = {db.dir()};
    task.open = [&] {
        return std::function<QString()>([&] {
            return told([&] { maintenance::restoreDatabase(archive, db.dir(), kRestoreMoment); });
        });
    };
    task.state = [&] { return QByteArrayList{tableRows(db.dir(), allTables())}; };
    expectRefusedWhole("restore", task, false);
}

// The disk fails the sync of the directory right after the commit point (the removal of the
// transaction's super journal): the engine reports an error for work it stored. The user is
// told it is stored, never led to enter it a second time.
TEST(FailingDiskAfterTheCommitPoint, AnOperationStoredIsToldStored) {
    const faults::Installed layer;
    fixtures::PartyEntry e;
    enterOperationWithTwoParties(e);
    e.dialogs.expect(QStringLiteral("Atención"),
                     QStringLiteral("La operación quedó registrada con el N° de Comprobante "
                                    "0000000001, pero el disco informó un error al terminar de "
                                    "grabarla.\r\rNo la ingrese de nuevo; verifique el disco."));
    faults::arm(faults::Mode::Fail, 1, Fault::DirectorySync);
    EXPECT_EQ(e.accept(), operations::EntryWorkflow::Outcome::Committed);
    EXPECT_TRUE(faults::failed());
    faults::disarm();
    EXPECT_EQ(e.receiptsPrinted, 1);
    EXPECT_EQ(e.storedRows("TOperaciones"), 1);
    EXPECT_EQ(e.storedRows("TIntervinientes"), 2);
    EXPECT_EQ(e.storedRows("TOperaciones_temp"), 0);
    EXPECT_EQ(e.dm->TOperaciones->field(QStringLiteral("Numero_comprobante")).asInt(), 1);
}

TEST(FailingDiskAfterTheCommitPoint, ADeclarationStoredIsToldStored) {
    const faults::Installed layer;
    fixtures::DeclarationModule m(fixtures::pendingOperationRows());
    m.dialogs.expect(QStringLiteral("Atención"),
                     QStringLiteral("La Declaración 01/2008 quedó registrada, pero el disco "
                                    "informó un error al terminar de grabarla.\r\rNo la genere "
                                    "de nuevo; verifique el disco."));
    faults::arm(faults::Mode::Fail, 1, Fault::DirectorySync);
    NewPeriod period(*m.dm, 2008, 1);
    EXPECT_TRUE(declarations::DeclarationRules::of(*m.dm).newDeclaration(period));
    EXPECT_TRUE(faults::failed());
    faults::disarm();
    store::Database db(m.db.dir());
    db.open();
    store::Statement stamped(db.connection(store::Group::Agent),
                             QStringLiteral("SELECT (SELECT count(*) FROM TDecl_juradas WHERE "
                                            "Anio = 2008 AND Anticipo = 1), (SELECT count(*) "
                                            "FROM TOperaciones WHERE Anio IS NULL)"));
    ASSERT_TRUE(stamped.step());
    EXPECT_EQ(stamped.columnInt(0), 1);
    EXPECT_EQ(stamped.columnInt(1), 0);
}

} // namespace
} // namespace reliability
