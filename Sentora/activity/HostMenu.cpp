#include "activity/HostMenu.h"

#include <algorithm>

namespace sentora::HostMenu {

tolva::Rule outboundRule(tolva::Date now) {
    tolva::Rule made;
    made.id = tolva::UUID::random();
    made.direction = tolva::Direction::outbound;
    made.proto = tolva::NetProto::any;
    made.lifetime = tolva::Lifetime::forever();
    made.enabled = true;
    made.createdAt = now;
    return made;
}

tolva::Rule rule(Entry entry, const HostSummary& summary, tolva::Date now) {
    auto made = outboundRule(now);
    if (entry == Entry::blockIPForAllApps) {
        made.remote = tolva::RemoteMatcher::ip(summary.ip);
        made.action = tolva::Action::deny;
        return made;
    }
    made.app = summary.app;
    // The name the app asked for; this system's filter rarely sees it, and then the name the filter
    // learned for the address from the app's own look-ups stands in. An address only without either,
    // and for a row of name look-ups, whose address is the resolver's.
    const auto name = summary.isLookupRow() ? std::nullopt : summary.name();
    made.remote = name ? tolva::RemoteMatcher::host(*name) : tolva::RemoteMatcher::ip(summary.ip);
    made.action = entry == Entry::allowHost ? tolva::Action::allow : tolva::Action::deny;
    return made;
}

std::vector<tolva::Rule> rules(Entry entry, const std::vector<HostSummary>& hosts, tolva::Date now) {
    std::vector<tolva::Rule> made;
    made.reserve(hosts.size());
    for (const HostSummary& summary : hosts) made.push_back(rule(entry, summary, now));
    return made;
}

std::vector<HostKey> menuKeys(std::span<const HostKey> selection, const HostKey& clicked) {
    if (std::ranges::find(selection, clicked) == selection.end()) return {clicked};
    return {selection.begin(), selection.end()};
}

std::optional<HostKey> globeSelection(const std::vector<HostSummary>& hosts) {
    if (hosts.empty()) return std::nullopt;
    return hosts.front().key;
}

}  // namespace sentora::HostMenu
