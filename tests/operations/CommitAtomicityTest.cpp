// The commit of an operation is one transaction: a failure or a crash at any of its writes
// leaves the operation still being entered, never part of it committed.
#include "fixtures/PartyEntry.h"
#include "operations/OperationCommit.h"
#include "operations/OperationRules.h"
#include "operations/PartyRules.h"
#include "store/TDModulo.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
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

} // namespace
