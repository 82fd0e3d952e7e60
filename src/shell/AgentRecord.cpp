// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/AgentRecord.h"

#include "store/TDModulo.h"

namespace shell {

namespace {

void discardChanges(store::Table& agents) {
    agents.edit(); // no change when it already is; starts a row when the screen deleted it
    agents.cancel();
}

} // namespace

void editAgentRecord(store::TDModulo& dm, AgentScreen& screen, MenuView& menu) {
    store::Table& agents = *dm.TAgentes;
    try {
        if (agents.isEmpty())
            agents.append();
        else
            agents.edit();
    } catch (const store::Abort&) {
        return;
    } catch (const store::EngineError& e) {
        dm.dialogs().error(e.message());
        return;
    }

    const bool accepted = screen.exec();
    try {
        if (accepted) {
            agents.edit();
            agents.post();
            agents.flush();
            menu.setEntryEnabled(MenuEntry::DeclaracionesJuradas1, true);
            return;
        }
        discardChanges(agents);
    } catch (const store::Abort&) {
        // A rule refused the row and has told the user why.
        discardChanges(agents);
    } catch (const store::EngineError& e) {
        dm.dialogs().error(e.message());
        discardChanges(agents);
    }
    // The agent screen deletes an incomplete agent on Cancel; without an agent the
    // declarations menu closes again, as it is at start-up.
    if (agents.isEmpty()) menu.setEntryEnabled(MenuEntry::DeclaracionesJuradas1, false);
}

} // namespace shell
