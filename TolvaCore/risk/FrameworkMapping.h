#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/Category.h"
#include "net/NetworkTypes.h"
#include "risk/FrameworkRef.h"
#include "threats/ThreatCategory.h"

// Which framework entries a threat category, a heuristic signal or a connection cites. Every
// call returns a new list whose order is part of the answer.
namespace tolva::FrameworkMapping {

// The 40 countries (upper-case codes) personal data may go to without a transfer citation.
const std::set<std::string>& adequateCountries();

std::vector<FrameworkRef> threatRefs(ThreatCategory category);
// For a scam-heuristic signal id ("random-name", "lure", ...); unknown ids cite nothing.
std::vector<FrameworkRef> heuristicRefs(std::string_view signalID);
// For one connection: clear-text port, non-standard port, bulk upload to an AI service, tracking.
std::vector<FrameworkRef> refs(Category category, const std::optional<std::string>& brand,
                               const std::optional<std::string>& country, std::uint16_t port, NetProto proto,
                               std::uint64_t bytesOut, std::uint64_t bytesIn);

}  // namespace tolva::FrameworkMapping
