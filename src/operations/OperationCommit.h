#pragma once

#include <cstdint>
#include <functional>

namespace store {
class TDModulo;
}

namespace operations {

// The writes of committing an operation, in the order they happen.
enum class CommitWrite {
    Operation,        // the committed operation row
    Party,            // one committed party row (its index counts from 0)
    ScratchParties,   // the scratch parties emptied
    ScratchOperation, // the scratch operations emptied; the transaction commits next
};

// Called after each write inside the transaction; whatever it throws rolls the whole commit
// back. Tests inject faults here.
using CommitHook = std::function<void(CommitWrite write, int index)>;

// Moves the scratch operation (the current row of TOperaciones_temp, already posted) and its
// scratch parties into TOperaciones and TIntervinientes, and empties both scratch tables, in
// ONE transaction: either all of it is stored or nothing is. The committed operation is
// pending (no period) and takes its own new key, which is returned; it is then the current
// row of TOperaciones. On failure the transaction is rolled back, the four tables show the
// stored rows again, and the error reaches the caller.
// A receipt number already used would be refused inside the transaction (EngineError):
// receipts are never numbered twice.
std::int64_t commitScratchOperation(store::TDModulo& dm, const CommitHook& afterWrite = {});

// True when a committed operation already carries this receipt number.
bool receiptNumberUsed(store::TDModulo& dm, std::int64_t number);

} // namespace operations
