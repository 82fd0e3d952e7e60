// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

namespace store {
class TDModulo;
class Transaction;
} // namespace store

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
// When the disk fails at the commit the files are read again: an operation stored all the
// same is told to the user as stored (never to be entered twice) and returned; one that is
// not stored fails with the disk's error, saying so.
std::int64_t commitScratchOperation(store::TDModulo& dm, const CommitHook& afterWrite = {});
// The same inside the caller's transaction, which it commits.
std::int64_t commitScratchOperation(store::TDModulo& dm, store::Transaction& tx,
                                    const CommitHook& afterWrite = {});

// Inside a write transaction: the scratch operation takes the next receipt number when
// another entry committed the one it shows meanwhile. Returns the number it now carries.
// Under the write lock no other entry can take that number before the commit.
std::int64_t takeReceiptNumber(store::TDModulo& dm);

// True when a committed operation already carries this receipt number.
bool receiptNumberUsed(store::TDModulo& dm, std::int64_t number);

} // namespace operations
