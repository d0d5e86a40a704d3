#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "connections/HostKey.h"
#include "connections/SharedOptional.h"
#include "connections/SharedText.h"
#include "foundation/Date.h"
#include "foundation/HeapOptional.h"
#include "foundation/UUID.h"
#include "geo/GeoResult.h"
#include "hosts/Category.h"
#include "identity/AppIdentity.h"
#include "inspection/InspectionDigest.h"
#include "net/NetworkTypes.h"
#include "shields/Brand.h"

namespace sentora {

// Everything the connection store knows of one app and one destination during this run.
struct HostSummary {
    // Name look-ups through one resolver remember this many of the names asked, newest first.
    static constexpr std::size_t lookupsLimit = 50;

    HostKey key;
    // Shared: the connection store gives every row of one app the same copy.
    Shared<tolva::AppIdentity> app;
    std::optional<std::string> host;          // the name the app asked for; none for look-up rows
    std::optional<std::string> resolvedHost;  // the name the address was resolved from
    std::string ip;
    std::uint16_t port = 0;
    tolva::NetProto proto = tolva::NetProto::tcp;
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;
    tolva::Date firstSeen;
    tolva::Date lastSeen;  // never moves backwards
    std::int64_t openFlows = 0;
    std::int64_t openedCount = 0;
    std::optional<tolva::Action> verdict;  // of the last event that carried one
    std::int64_t blockedCount = 0;
    // The last opened or blocked flow went out, was decided, and no rule decided it: a
    // destination still waiting for a rule.
    bool unmatched = false;
    std::optional<tolva::UUID> lastRuleID;
    tolva::HeapOptional<tolva::InspectionDigest> inspection;  // none until a note came
    tolva::Direction lastDirection = tolva::Direction::outbound;
    tolva::Category category = tolva::Category::unknown;
    // Shared: the connection store gives every row placed alike the same copy.
    SharedOptional<tolva::GeoResult> geo;
    // On the heap: it is large, and many of thousands of rows have none.
    tolva::HeapOptional<tolva::Brand> brand;
    // Look-up rows only: the names asked, newest first; on the heap, as all other rows have none.
    tolva::HeapOptional<std::vector<std::string>> lookups;
    // The store's table revision that last changed this summary: what a view made from it is
    // stale once this moves.
    std::uint64_t revision = 0;

    friend bool operator==(const HostSummary&, const HostSummary&) = default;

    // The host name, else the resolved name.
    const std::optional<std::string>& name() const { return host ? host : resolvedHost; }
    // Whether this row gathers an app's name look-ups through one resolver.
    bool isLookupRow() const;
    // The server is on the local network or this machine.
    bool isLocal() const;
    // The server's country; none for a local server, which the location databases place at home.
    std::optional<std::string> country() const;
    std::uint64_t totalBytes() const { return bytesIn + bytesOut; }

    // The host, the resolved name or the address: the server a sentence names.
    const std::string& destination() const;
    // "DNS lookups via <resolver>" for look-up rows; else the destination.
    std::string title() const;
    // The brand's name, followed by " · " and the relay's name for a private-relay host.
    std::optional<std::string> companyName() const;
    // The company of the destination's names, else of the network owner of its location.
    void refreshBrand();
};

}  // namespace sentora
