#include "activity/HostMenu.h"

#include <algorithm>

namespace sentora::HostMenu {

tolva::Rule rule(Entry entry, const HostSummary& summary, tolva::Date now) {
    tolva::Rule made;
    made.id = tolva::UUID::random();
    made.direction = tolva::Direction::outbound;
    made.proto = tolva::NetProto::any;
    made.lifetime = tolva::Lifetime::forever();
    made.enabled = true;
    made.createdAt = now;
    if (entry == Entry::blockIPForAllApps) {
        made.remote = tolva::RemoteMatcher::ip(summary.ip);
        made.action = tolva::Action::deny;
        return made;
    }
    made.app = summary.app;
    // The name the app itself asked for, not one learned from a DNS answer.
    made.remote = summary.host ? tolva::RemoteMatcher::host(*summary.host) : tolva::RemoteMatcher::ip(summary.ip);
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
