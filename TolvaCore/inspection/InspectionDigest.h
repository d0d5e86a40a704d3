#pragma once

#include <optional>
#include <string>
#include <vector>

#include "flow/InspectionNote.h"

namespace tolva {

// The running summary of every note seen for one app and destination. Each list holds at most
// `maxEntries` distinct, non-empty values in the order first seen.
struct InspectionDigest {
    static constexpr std::size_t maxEntries = 20;

    std::optional<std::string> sni;  // the first server name seen
    std::vector<std::string> fingerprints;
    std::vector<std::string> protocols;
    std::vector<std::string> findings;
    std::vector<std::string> blockedReasons;
    std::vector<std::string> userAgents;

    bool isEmpty() const { return *this == InspectionDigest{}; }
    void add(const InspectionNote& note);

    friend bool operator==(const InspectionDigest&, const InspectionDigest&) = default;
};

}  // namespace tolva
