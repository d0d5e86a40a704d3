#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "agents/AgentSignal.h"
#include "agents/KnownAgent.h"
#include "foundation/Date.h"
#include "foundation/UUID.h"
#include "json/JSON.h"

namespace tolva {

// One event about an AI coding agent that the user should see: a destination it never used
// (noticed or blocked), or an hour of unusually large upload.
struct AgentFlag {
    UUID id;
    KnownAgent agent;
    AgentSignal signal = AgentSignal::newDestination("");
    // The destination as the connection named it; the sentences use this, not the signal's key.
    std::string destination;
    std::int64_t bytesSent = 0;
    Date date;
    // The connecting process when the agent was found through its parents; absent when the
    // agent's own program connected.
    std::optional<std::string> processName;
    bool blocked = false;

    friend bool operator==(const AgentFlag&, const AgentFlag&) = default;
};

TOLVA_JSON_DECLARE_CODING(AgentFlag);

}  // namespace tolva
