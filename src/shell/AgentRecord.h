// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/MainMenu.h"

namespace store {
class TDModulo;
}

namespace shell {

// The agent screen as the agent-record flow sees it: shown modally on the agent row that the
// flow has put into edit or insert state; true when it closed with OK.
class AgentScreen {
public:
    virtual ~AgentScreen() = default;
    virtual bool exec() = 0;
};

// "&Datos del Agente": edit the agent row (or start one when there is none), show the agent
// screen, then keep the row and open the declarations menu on OK, or discard every change.
void editAgentRecord(store::TDModulo& dm, AgentScreen& screen, MenuView& menu);

} // namespace shell
