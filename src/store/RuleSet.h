// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace store {

// The rules of one subsystem: the event handlers it attaches to the data module's tables.
// The data module owns every rule set for its whole life, so handlers may capture them.
class RuleSet {
public:
    virtual ~RuleSet() = default;
};

} // namespace store
