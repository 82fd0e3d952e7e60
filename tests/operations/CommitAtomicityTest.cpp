// SPDX-License-Identifier: GPL-3.0-or-later
// The commit of an operation is one transaction: a failure or a crash at any of its writes
// leaves the operation still being entered, never part of it committed.
#include "fixtures/PartyEntry.h"
#include "operations/OperationCommit.h"
#include "operations/OperationRules.h"
#include "operations/PartyRules.h"
#include "store/TDModulo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using fixtures::PartyEntry;
using operations::CommitWrite;
using Outcome = operations::EntryWorkflow::Outcome;

struct Stored {
    int operations, parties, scratchOperations, scratchParties;
    bool operator==(const Stored&) const = default;
};

void PrintTo(const Stored& s, std::ostream* os) {
    *os << "{committed " << s.operations << "+" << s.parties << ", scratch " << s.scratchOperations
        << "+" << s.scratchParties << "}";
}

Stored stored(const PartyEntry& e) {
    return {e.storedRows("TOperaciones"), e.storedRows("TIntervinientes"),
            e.storedRows("TOperaciones_temp"), e.storedRows("TIntervinientes_temp")};
}

// The two whole states of an operation with two parties.
constexpr Stored kEntering{0, 0, 1, 2};
constexpr Stored kCommitted{1, 2, 0, 0};

struct WritePoint {
    CommitWrite write;
    int index;
    const char* name;
};
const WritePoint kWrites[] = {{CommitWrite::Operation, 0, "operation"},
                              {CommitWrite::Party, 0, "first party"},
                              {CommitWrite::Party, 1, "second party"},
                              {CommitWrite::ScratchParties, 0, "scratch parties emptied"},
                              {CommitWrite::ScratchOperation, 0, "scratch operation emptied"}};

// An operation with two parties, posted to the scratch tables and ready to accept.
void enterWithTwoParties(fixtures::PartyEntry& e) {
    e.workflow.start();
    e.enterVehicleOperation();
    ASSERT_TRUE(e.addParty(1));
    ASSERT_TRUE(e.addParty(2));
    ASSERT_EQ(stored(e), kEntering);
}

TEST(CommitAtomicity, EngineErrorAtAnyWriteCommitsNothing) {
    for (const WritePoint& point : kWrites) {
        SCOPED_TRACE(point.name);
        PartyEntry e;
        enterWithTwoParties(e);
        e.workflow.afterCommitWrite = [&](CommitWrite w, int i) {
            if (w == point.write && i == point.index)
                throw store::EngineError(QStringLiteral("falla inyectada"));
        };
        EXPECT_THROW(e.accept(), store::EngineError);
        EXPECT_EQ(stored(e), kEntering);
        // The entry is intact and goes on: the open tables show the stored rows again.
        EXPECT_TRUE(e.dm->Validacion_activa);
        EXPECT_EQ(e.dm->TOperaciones->recordCount(), 0);
        EXPECT_EQ(e.workflow.partyCount(), 2);
        EXPECT_EQ(e.op().field("Numero_comprobante").asInt(), 1);

        e.workflow.afterCommitWrite = {};
        ASSERT_EQ(e.accept(), Outcome::Committed);
        EXPECT_EQ(stored(e), kCommitted);
        EXPECT_EQ(e.dm->TOperaciones->field("Numero_comprobante").asInt(), 1);
        EXPECT_EQ(e.dm->TIntervinientes->recordCount(), 2);
    }
}

// Runs the commit in a child process over the same files, killed at `point` (or left to
// finish when null), and returns how the child ended.
int commitInChild(const PartyEntry& e, const WritePoint* point) {
    const pid_t pid = fork();
    if (pid == 0) {
        fixtures::ScriptedDialogs dialogs;
        store::TDModulo dm(dialogs, e.tmp.path(), e.config);
        dm.install<operations::OperationRules>();
        dm.install<operations::PartyRules>();
        dm.Validacion_activa = false;
        dm.TOperaciones_temp->first();
        try {
            operations::commitScratchOperation(dm, [&](CommitWrite w, int i) {
                if (point && w == point->write && i == point->index) raise(SIGKILL);
            });
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(CommitAtomicity, ProcessKilledAtAnyWriteLeavesAWholeState) {
    for (const WritePoint& point : kWrites) {
        SCOPED_TRACE(point.name);
        PartyEntry e;
        enterWithTwoParties(e);
        // The files are left to the child alone, as after a crash of the program.
        e.dm.reset();
        const int status = commitInChild(e, &point);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
        EXPECT_EQ(stored(e), kEntering);
        // Once the journals are rolled back, the commit succeeds in full.
        const int retry = commitInChild(e, nullptr);
        ASSERT_TRUE(WIFEXITED(retry));
        EXPECT_EQ(WEXITSTATUS(retry), 0);
        EXPECT_EQ(stored(e), kCommitted);
    }
}

// The commit in a child process that tells the parent through `ready` the moment before it
// starts, then the parent kills it after `delay` (never, when negative). Returns the time from
// the start of the commit to the child's end.
std::chrono::microseconds killDuringCommit(const PartyEntry& e, std::chrono::microseconds delay) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        fixtures::ScriptedDialogs dialogs;
        store::TDModulo dm(dialogs, e.tmp.path(), e.config);
        dm.install<operations::PartyRules>();
        dm.Validacion_activa = false;
        dm.TOperaciones_temp->first();
        const char go = 'g';
        if (write(ready[1], &go, 1) != 1) _exit(3);
        try {
            operations::commitScratchOperation(dm);
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }
    close(ready[1]);
    char go = 0;
    EXPECT_EQ(read(ready[0], &go, 1), 1);
    close(ready[0]);
    const auto start = std::chrono::steady_clock::now();
    if (delay.count() >= 0) {
        std::this_thread::sleep_for(delay);
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

// Kills spread over the whole commit, the engine's own writes of the journals and of the
// files included: whatever moment the process dies, one of the two whole states is found.
TEST(CommitAtomicity, ProcessKilledAnywhereInTheCommitLeavesAWholeState) {
    std::chrono::microseconds length{};
    {
        PartyEntry e;
        enterWithTwoParties(e);
        e.dm.reset();
        length = killDuringCommit(e, std::chrono::microseconds(-1));
        ASSERT_EQ(stored(e), kCommitted);
    }
    int entering = 0, committed = 0;
    // Tenths of the commit's length; the last ones well past it, whatever the machine's load.
    for (const int step : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 30, 60}) {
        SCOPED_TRACE(step);
        PartyEntry e;
        enterWithTwoParties(e);
        e.dm.reset();
        killDuringCommit(e, length * step / 10);
        const Stored found = stored(e);
        EXPECT_TRUE(found == kEntering || found == kCommitted) << ::testing::PrintToString(found);
        entering += found == kEntering;
        committed += found == kCommitted;
    }
    // The kills landed both before and after the commit's end.
    EXPECT_GT(entering, 0);
    EXPECT_GT(committed, 0);
}

} // namespace
