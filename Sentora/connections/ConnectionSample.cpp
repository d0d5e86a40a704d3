#include "connections/ConnectionSample.h"

#include <vector>

#include "flow/FlowEvent.h"
#include "rules/BuiltInRuleIDs.h"
#include "shields/Shield.h"

namespace sentora {

namespace {

struct SampleFlow {
    const char* app;
    const char* host;  // empty: none
    const char* ip;
    std::uint16_t port;
    std::optional<tolva::Action> verdict;
    double ageSeconds;
    int blocked;                          // attempts, for denied flows
    std::optional<tolva::Shield> shield;  // the content shield that blocked it
};

tolva::FlowEvent event(const SampleFlow& flow, tolva::FlowEvent::Kind kind, const tolva::UUID& id, tolva::Date at) {
    tolva::FlowEvent made;
    made.id = id;
    made.kind = kind;
    made.timestamp = at;
    made.app.signingID = flow.app;
    made.app.path = std::string("/usr/bin/") + flow.app;
    if (*flow.host) made.remoteHost = flow.host;
    made.remoteIP = flow.ip;
    made.remotePort = flow.port;
    made.proto = flow.port == 53 ? tolva::NetProto::udp : tolva::NetProto::tcp;
    made.verdict = flow.verdict;
    if (flow.shield) made.matchedRuleID = tolva::BuiltInRuleIDs::shield(static_cast<std::size_t>(*flow.shield));
    return made;
}

}  // namespace

void fillActivitySample(ConnectionStore& store, tolva::Date now) {
    using tolva::Action;
    using Kind = tolva::FlowEvent::Kind;
    const std::vector<SampleFlow> flows = {
        {"firefox", "mail.proton.me", "185.70.42.37", 443, Action::allow, 20, 0},
        {"slack", "edgeapi.slack.com", "34.226.36.48", 443, Action::allow, 40, 0},
        {"curl", "tracker.adnetwork.io", "104.18.22.19", 443, Action::deny, 50, 3, tolva::Shield::adsTrackers},
        {"systemd-resolved", "", "9.9.9.9", 53, Action::allow, 70, 0},
        {"spotify", "apresolve.spotify.com", "35.186.224.25", 443, std::nullopt, 3 * 3600, 0},
        {"thunderbird", "imap.fastmail.com", "103.168.172.37", 993, Action::allow, 26 * 3600, 0},
        {"steam", "telemetry.steampowered.com", "23.45.112.8", 443, Action::deny, 4 * 86'400, 1},
        {"git", "github.com", "140.82.121.4", 22, Action::allow, 40 * 86'400, 0},
    };
    std::vector<tolva::FlowEvent> events;
    std::vector<tolva::UUID> ids;
    for (const SampleFlow& flow : flows) {
        const tolva::UUID id = tolva::UUID::random();
        ids.push_back(id);
        const tolva::Date at = now.addingSeconds(-flow.ageSeconds);
        if (flow.verdict == Action::deny) {
            for (int attempt = 0; attempt < flow.blocked; ++attempt) {
                events.push_back(event(flow, Kind::blocked, tolva::UUID::random(), at.addingSeconds(-attempt * 9.0)));
            }
        } else {
            events.push_back(event(flow, Kind::opened, id, at));
        }
    }
    store.ingest(events);

    // The last minute of the live flows: bytes every other second or so, and a blocked retry.
    const tolva::Date start = now.addingSeconds(-60);
    std::uint64_t moved = 0;
    for (int second = 0; second < 60; ++second) {
        std::vector<tolva::FlowEvent> batch;
        for (std::size_t i = 0; i < 2; ++i) {
            if ((second + static_cast<int>(i)) % 3 == 0) continue;
            moved += 1'500 * static_cast<std::uint64_t>(1 + second % 7) * (i + 1);
            tolva::FlowEvent stats = event(flows[i], Kind::stats, ids[i], start.addingSeconds(second));
            stats.bytesIn = moved * 3;
            stats.bytesOut = moved;
            batch.push_back(stats);
        }
        if (second % 17 == 5)
            batch.push_back(event(flows[2], Kind::blocked, tolva::UUID::random(), start.addingSeconds(second)));
        store.ingest(batch);
        store.tickSecond(start.addingSeconds(second + 1));
    }
}

}  // namespace sentora
