// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/PartyRules.h"

#include "store/TDModulo.h"

namespace operations {

// The committed party table gets both a before-post and a post-error handler; the scratch party
// table gets only the post-error one, which shares the committed table's refusal.
PartyRules::PartyRules(store::TDModulo& dm) : dm_(dm) {
    using store::EngineError;
    using store::Table;
    dm_.TIntervinientes->beforePost = [this](Table& t) { TIntervinientesBeforePost(t); };
    dm_.TIntervinientes->onPostError = [this](Table& t, const EngineError& e) {
        TIntervinientesPostError(t, e);
    };
    dm_.TIntervinientes_temp->onPostError = [this](Table& t, const EngineError& e) {
        TIntervinientes_tempPostError(t, e);
    };
}

void PartyRules::TIntervinientesBeforePost(store::Table& t) {
    // Before a committed party row is stored, its total owed is set to whatever per-party tax the
    // row holds at that moment.
    t.field(QStringLiteral("Total_Impuesto_x_parte"))
        .setValue(t.field(QStringLiteral("Impuesto_x_parte")).value());
}

void PartyRules::TIntervinientesPostError(store::Table&, const store::EngineError& e) {
    // Returning without throwing leaves every other engine error to its normal report; only a key
    // violation becomes the duplicate-party notice and an abandoned post.
    if (e.code() != store::EngineError::KeyViolation) return;
    dm_.dialogs().notice(ports::Notice::MParte_Repetida);
    throw store::Abort{};
}

void PartyRules::TIntervinientes_tempPostError(store::Table& t, const store::EngineError& e) {
    TIntervinientesPostError(t, e);
}

} // namespace operations
