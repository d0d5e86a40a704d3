/*
 * Turns fixed tables of flows into flow events and feeds them to a connection store through its
 * ordinary intake. `ingestFlows` sends the first events and returns one id per table row; later
 * byte reports reuse that id so that they belong to the same flow. Two of the fills then replay a
 * minute, one `ingest` and one `tickSecond` for each second, ending at `now`; the third sends a
 * single batch without ticks. Times are counted back from the `now` passed in, so with the same
 * `now` only the random ids differ between runs.
 */
#include "connections/ConnectionSample.h"

#include <vector>

#include "flow/FlowEvent.h"
#include "rules/BuiltInRuleIDs.h"
#include "shields/Shield.h"

namespace sentora {

namespace {

// A row may stop after `blocked`, which leaves `shield` empty. A row with no verdict is sent as an
// opened flow that carries no decision.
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

// Byte counts are left for the caller to fill in. An empty host leaves `remoteHost` unset instead
// of setting it to an empty text, and port 53 makes the flow UDP where the others are TCP.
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
    // The shield's enum value picks the built-in rule the event names as its match. A denied row
    // without a shield names no rule.
    if (flow.shield) made.matchedRuleID = tolva::BuiltInRuleIDs::shield(static_cast<std::size_t>(*flow.shield));
    return made;
}

// Each flow's first event: opened, or its blocked attempts a few seconds apart. The ids are the
// flows' own, for the events that follow them.
std::vector<tolva::UUID> ingestFlows(ConnectionStore& store, const std::vector<SampleFlow>& flows, tolva::Date now) {
    std::vector<tolva::FlowEvent> events;
    std::vector<tolva::UUID> ids;
    for (const SampleFlow& flow : flows) {
        const tolva::UUID id = tolva::UUID::random();
        // Kept for denied rows too, although their events get ids of their own, so that `ids[i]`
        // is the id of `flows[i]` for every row.
        ids.push_back(id);
        const tolva::Date at = now.addingSeconds(-flow.ageSeconds);
        if (flow.verdict == tolva::Action::deny) {
            for (int attempt = 0; attempt < flow.blocked; ++attempt) {
                // Attempts go back in time from `at`: an age of 50 with 3 attempts gives events
                // 50, 59 and 68 seconds before `now`. A denied row with `blocked` at 0 would send
                // nothing.
                events.push_back(event(flow, tolva::FlowEvent::Kind::blocked, tolva::UUID::random(),
                                       at.addingSeconds(-attempt * 9.0)));
            }
        } else {
            events.push_back(event(flow, tolva::FlowEvent::Kind::opened, id, at));
        }
    }
    store.ingest(events);
    return ids;
}

}  // namespace

void fillActivitySample(ConnectionStore& store, tolva::Date now) {
    using tolva::Action;
    using Kind = tolva::FlowEvent::Kind;
    // The replay below picks rows by index: the first two are the live flows and the third is the
    // one blocked again. Keep those three in front when adding rows.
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
    const std::vector<tolva::UUID> ids = ingestFlows(store, flows, now);

    // The last minute of the live flows: bytes every other second or so, and a blocked retry.
    const tolva::Date start = now.addingSeconds(-60);
    // One running total for both flows, so no report is lower than the one before it. At second 0
    // only the second flow reports: 1,500 * 1 * 2 makes 3,000 out and 9,000 in. At second 1 the
    // first flow raises the total to 6,000 and the second to 12,000.
    std::uint64_t moved = 0;
    for (int second = 0; second < 60; ++second) {
        std::vector<tolva::FlowEvent> batch;
        for (std::size_t i = 0; i < 2; ++i) {
            // Leaves out the first flow at seconds 0, 3, 6 and so on, and the second at 2, 5, 8,
            // so each reports in two seconds out of three.
            if ((second + static_cast<int>(i)) % 3 == 0) continue;
            moved += 1'500 * static_cast<std::uint64_t>(1 + second % 7) * (i + 1);
            tolva::FlowEvent stats = event(flows[i], Kind::stats, ids[i], start.addingSeconds(second));
            stats.bytesIn = moved * 3;
            stats.bytesOut = moved;
            batch.push_back(stats);
        }
        // True at seconds 5, 22, 39 and 56, which makes four more blocked attempts.
        if (second % 17 == 5)
            batch.push_back(event(flows[2], Kind::blocked, tolva::UUID::random(), start.addingSeconds(second)));
        // Intake comes before the tick because the tick consumes what intake counted; the other
        // way round, each second's bytes would fall into the next one.
        store.ingest(batch);
        store.tickSecond(start.addingSeconds(second + 1));
    }
}

void fillGlobeSample(ConnectionStore& store, tolva::Date now) {
    using tolva::Action;
    using Kind = tolva::FlowEvent::Kind;
    // Addresses of universities, registries and hosting firms, which the location databases
    // place in their own countries rather than at the edge of a big network.
    const std::vector<SampleFlow> flows = {
        {"firefox", "github.com", "140.82.121.4", 443, Action::allow, 30, 0},
        {"firefox", "en.wikipedia.org", "128.112.128.15", 443, Action::allow, 40, 0},
        {"firefox", "www.bbc.co.uk", "131.111.8.46", 443, Action::allow, 50, 0},
        {"firefox", "mail.proton.me", "129.132.19.216", 443, Action::allow, 60, 0},
        {"firefox", "tracker.adnetwork.io", "133.11.0.1", 443, Action::deny, 70, 4},
        {"firefox", "www.nic.br", "200.160.4.6", 443, Action::allow, 80, 0},
        {"firefox", "www.apnic.net", "202.12.29.205", 443, Action::allow, 90, 0},
        {"slack", "edgeapi.slack.com", "171.67.215.200", 443, Action::allow, 35, 0},
        {"slack", "files.slack.com", "147.46.10.1", 443, Action::allow, 45, 0},
        {"spotify", "apresolve.spotify.com", "130.237.72.201", 443, Action::allow, 55, 0},
        {"spotify", "ads.spotify.example", "129.78.5.8", 443, Action::deny, 65, 2},
        {"thunderbird", "imap.fastmail.com", "103.168.172.37", 993, Action::allow, 75, 0},
        {"zoom", "zoom.us", "142.150.1.1", 443, Action::allow, 85, 0},
        {"dropbox", "www.dropbox.com", "193.0.6.139", 443, Action::allow, 95, 0},
        {"steam", "telemetry.steampowered.com", "196.216.2.6", 443, Action::deny, 105, 1},
        {"curl", "upload.example-backup.ie", "87.32.0.1", 443, Action::allow, 115, 0},
    };
    const std::vector<tolva::UUID> ids = ingestFlows(store, flows, now);

    // The last minute: every open flow moves some bytes each second; the backup upload to the
    // last destination runs quiet, then sends far more than before.
    const tolva::Date start = now.addingSeconds(-60);
    // Running totals by row index, one for each flow. Those of denied rows stay 0.
    std::vector<std::uint64_t> moved(flows.size(), 0);
    for (int second = 0; second < 60; ++second) {
        std::vector<tolva::FlowEvent> batch;
        for (std::size_t i = 0; i < flows.size(); ++i) {
            // A denied row was never opened under `ids[i]`, so there is no flow for a byte report
            // to follow.
            if (flows[i].verdict == Action::deny) continue;
            // The burst belongs to whichever row is last in the table, so a row added after it
            // would take the burst over. Until second 50 the present last row moves 2,000 to
            // 18,000 bytes a second, then 4,000,000.
            const bool burst = i + 1 == flows.size() && second >= 50;
            moved[i] += burst ? 4'000'000 : 2'000 * (1 + (i * 7 + second) % 9) * (i % 3 + 1);
            tolva::FlowEvent stats = event(flows[i], Kind::stats, ids[i], start.addingSeconds(second));
            // The last row is an upload, with a twentieth of its bytes coming back; the others
            // receive four times what they send.
            stats.bytesIn = i + 1 == flows.size() ? moved[i] / 20 : moved[i] * 4;
            stats.bytesOut = moved[i];
            batch.push_back(stats);
        }
        store.ingest(batch);
        store.tickSecond(start.addingSeconds(second + 1));
    }
}

void fillThreatsSample(ConnectionStore& store, tolva::Date now) {
    using Kind = tolva::FlowEvent::Kind;
    // `SampleFlow` builds the path from the signing id and so can't describe an unsigned program
    // in a home folder; these rows give both separately.
    struct Flow {
        const char* path;
        const char* signingID;  // empty: unsigned
        const char* host;       // empty: none
        const char* ip;
        std::uint16_t port;
        Kind kind;
        double ageSeconds;
    };
    const Flow flows[] = {
        {"/home/sam/.local/bin/updater", "", "update-check.c2relay.top", "203.0.113.50", 8443, Kind::opened, 50},
        {"/usr/bin/firefox-esr", "firefox-esr", "login.account-verify.xyz", "198.51.100.23", 443, Kind::blocked,
         3 * 3600},
        {"/usr/bin/curl", "curl", "", "185.220.101.44", 9001, Kind::opened, 26 * 3600},
        {"/usr/bin/spotify", "spotify", "analytics.app-metrics.cn", "123.125.114.144", 443, Kind::opened, 5 * 60},
        {"/usr/bin/firefox-esr", "firefox-esr", "mail.proton.me", "185.70.42.37", 443, Kind::opened, 30},
    };
    std::vector<tolva::FlowEvent> events;
    for (const auto& flow : flows) {
        tolva::FlowEvent made;
        made.id = tolva::UUID::random();
        made.kind = flow.kind;
        made.timestamp = now.addingSeconds(-flow.ageSeconds);
        // An unsigned program keeps `signingID` unset, and the same test makes `isPlatformBinary`
        // false, so the updater row has neither mark.
        if (*flow.signingID) made.app.signingID = flow.signingID;
        made.app.path = flow.path;
        made.app.isPlatformBinary = *flow.signingID != 0;
        if (*flow.host) made.remoteHost = flow.host;
        made.remoteIP = flow.ip;
        made.remotePort = flow.port;
        made.verdict = flow.kind == Kind::blocked ? tolva::Action::deny : tolva::Action::allow;
        made.bytesOut = 48'000;
        made.bytesIn = 9'000;
        events.push_back(made);
    }
    store.ingest(events);
}

}  // namespace sentora
