#pragma once

#include <cstdint>
#include <string>

#include "agents/AgentFlag.h"

namespace tolva {

// A flag in plain words: a headline and a one-sentence account.
namespace AgentFlagCopy {

std::string title(const AgentFlag& flag);
std::string detail(const AgentFlag& flag);
// A byte count as a file size is shown ("12.3 MB").
std::string byteText(std::int64_t bytes);

}  // namespace AgentFlagCopy

}  // namespace tolva
