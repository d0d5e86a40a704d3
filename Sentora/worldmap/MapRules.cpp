/*
 * Makes an app's lasting outbound rule from a destination summary and writes such rules to the
 * rule store, telling the caller in a single answer whether all the writes went through.
 */
#include "worldmap/MapRules.h"

#include "connections/HostSummary.h"
#include "foundation/UUID.h"
#include "rules/RuleStore.h"

namespace sentora::MapRules {

tolva::RemoteMatcher hostTarget(const HostSummary& host) {
    return host.host ? tolva::RemoteMatcher::host(*host.host) : tolva::RemoteMatcher::ip(host.ip);
}

tolva::Rule rule(const HostSummary& host, tolva::Action action, tolva::RemoteMatcher remote, tolva::Date now) {
    tolva::Rule made;
    made.id = tolva::UUID::random();
    made.app = host.app;
    made.direction = tolva::Direction::outbound;
    made.remote = std::move(remote);
    made.port = std::nullopt;
    made.proto = tolva::NetProto::any;
    made.action = action;
    made.lifetime = tolva::Lifetime::forever();
    made.enabled = true;
    made.createdAt = now;
    return made;
}

bool store(RuleStore& rules, std::span<const tolva::Rule> made) {
    bool stored = true;
    // The write stands left of the &&: the other way round, one failure would short-circuit and
    // skip the rules after it.
    for (const tolva::Rule& one : made) stored = rules.upsert(one).has_value() && stored;
    return stored;
}

}  // namespace sentora::MapRules
