// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/RuleSet.h"

namespace store {
class EngineError;
class TDModulo;
class Table;
} // namespace store

namespace operations {

// The events of the two party tables: the committed party's total owed, and the refusal of a
// party listed twice on one operation. Installed with `dm.install<PartyRules>()`.
class PartyRules : public store::RuleSet {
public:
    explicit PartyRules(store::TDModulo& dm);

    void TIntervinientesBeforePost(store::Table& t);
    // A key violation shows the duplicate-party notice and abandons the post; any other error
    // goes on to the engine's report.
    void TIntervinientesPostError(store::Table& t, const store::EngineError& e);
    void TIntervinientes_tempPostError(store::Table& t, const store::EngineError& e);

private:
    store::TDModulo& dm_;
};

} // namespace operations
