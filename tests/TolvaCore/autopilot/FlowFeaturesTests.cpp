/*
 * Fixes which feature keys a network flow produces and in which order. The tests start from one
 * night-time flow and change single members through with, then compare the whole key list or look
 * for particular keys. Plain keys come first, followed by the host's concepts and the pairs of
 * network and mode with app, category, domain and concept. The spelling and order matter beyond
 * this class, since the model looks up weights by key and settles ties between reasons by
 * position.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "autopilot/FlowFeatures.h"

namespace tolva {
namespace {

const std::string app = "system:curl";
const NetworkContext openCafe = NetworkContext::makeID("Cafe", std::nullopt, WiFiSecurityLevel::open);

// The flow of the worked example: a night-time DNS query without a host on an open network.
FlowFeatures nightQuery() {
    // Filled by position, so the values must follow the member order of FlowFeatures. Neighbouring
    // members of the same type, such as the three flags, could be swapped without a compiler
    // error.
    return {app,
            std::nullopt,
            false,
            true,
            false,
            std::nullopt,
            Category::unknown,
            std::nullopt,
            "DE",
            53,
            NetProto::udp,
            Direction::outbound,
            false,
            2,
            openCafe,
            SecurityLevel::paranoid};
}

// Gives each case a fresh copy of the night query, so a case states just what differs and cannot
// affect the next one.
FlowFeatures with(std::function<void(FlowFeatures&)> change) {
    FlowFeatures features = nightQuery();
    change(features);
    return features;
}

bool holds(const std::vector<std::string>& keys, std::string_view key) {
    return std::ranges::find(keys, key) != keys.end();
}

TEST(FlowFeatures, WorkedExampleGivesItsNineteenKeysInOrder) {
    const std::string n = *openCafe.id;
    // Missing data shows up as keys of its own: no host gives ip-only, no brand gives
    // unknown-company. Without a domain or concepts, the pairs that need them are absent as well.
    const std::vector<std::string> expected = {
        "bias",
        "app:" + app,
        "cat:unknown",
        "port:53",
        "proto:udp",
        "dir:outbound",
        "ip-only",
        "unknown-company",
        "country:DE",
        "new-for-app",
        "night",
        "net:" + n,
        "net+app:" + n + "|" + app,
        "net+cat:" + n + "|unknown",
        "open-network",
        "open-network+cat:unknown",
        "mode:paranoid",
        "mode+app:paranoid|" + app,
        "mode+cat:paranoid|unknown",
    };
    EXPECT_EQ(nightQuery().keys(), expected);
}

TEST(FlowFeatures, HostConceptsAndContextsPairUpInConceptOrder) {
    const auto features = with([](FlowFeatures& f) {
        // Mixed case and trailing dots must not leak into the keys. The domain keeps three labels
        // because co.uk is a suffix under which names are registered.
        f.host = "Tracking.Ads.Login.Example.CO.UK..";
        f.teamID = "T1";
        f.isPlatformBinary = true;
        f.brand = "Example";
        f.country.reset();
        // Turns new-for-app into familiar; one of the two is expected in each full list.
        f.seenBeforeForApp = true;
        f.port = 8080;
        f.proto = NetProto::tcp;
        // Late evening still counts as day, as night covers the hours below 6.
        f.hour = 23;
        f.network = NetworkContext::makeID("Home", std::nullopt, WiFiSecurityLevel::strong);
        f.mode = SecurityLevel::home;
    });
    const std::string n = *features.network.id;
    const std::string d = "example.co.uk";
    // Concepts follow their raw names (ads, signIn, tracking), not their order in the host. The
    // network is secured, so no open-network key appears, and the cleared country leaves no key
    // behind.
    const std::vector<std::string> expected = {
        "bias",
        "app:" + app,
        "cat:unknown",
        "port:8080",
        "proto:tcp",
        "dir:outbound",
        "team:T1",
        "system-binary",
        "domain:" + d,
        "app+domain:" + app + "|" + d,
        "brand:Example",
        "familiar",
        "plaintext-port",
        "day",
        "concept:ads",
        "concept:signIn",
        "concept:tracking",
        "net:" + n,
        "net+app:" + n + "|" + app,
        "net+cat:" + n + "|unknown",
        "net+domain:" + n + "|" + d,
        "net+concept:" + n + "|ads",
        "net+concept:" + n + "|signIn",
        "net+concept:" + n + "|tracking",
        "mode:home",
        "mode+app:home|" + app,
        "mode+cat:home|unknown",
        "mode+domain:home|" + d,
        "mode+concept:home|ads",
        "mode+concept:home|signIn",
        "mode+concept:home|tracking",
    };
    EXPECT_EQ(features.keys(), expected);
    EXPECT_EQ(features.domain(), d);
}

TEST(FlowFeatures, KeysPresentAndAbsent) {
    struct Case {
        const char* name;
        // Built when the table is initialised, so each row already holds its finished flow.
        FlowFeatures features;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Rows sit on the edges of the rules: hours 5 and 6 on both sides of the night, an address
    // that must not be cut into a domain like 216.34, and a network whose id and kind are changed
    // separately. The net: key depends on the id, the open-network keys on the kind.
    const Case cases[] = {
        {"IPv4 literal", with([](FlowFeatures& f) { f.host = "93.184.216.34"; }), {"ip-only"}, {"domain:216.34"}},
        {"IPv6 literal", with([](FlowFeatures& f) { f.host = "[2001:DB8::1]"; }), {"ip-only"}, {}},
        {"hour 5", with([](FlowFeatures& f) { f.hour = 5; }), {"night"}, {"day"}},
        {"hour 6", with([](FlowFeatures& f) { f.hour = 6; }), {"day"}, {"night"}},
        {"hour -1", with([](FlowFeatures& f) { f.hour = -1; }), {"night"}, {"day"}},
        {"port 21", with([](FlowFeatures& f) { f.port = 21; }), {"plaintext-port", "port:21"}, {}},
        {"port 80", with([](FlowFeatures& f) { f.port = 80; }), {"plaintext-port"}, {}},
        {"port 443", with([](FlowFeatures& f) { f.port = 443; }), {"port:443"}, {"plaintext-port"}},
        {"open network without id",
         with([](FlowFeatures& f) {
             // Without an id there is nothing to name in a net: key, yet the network still counts
             // as open.
             f.network = {std::nullopt, NetworkContext::Kind::open};
         }),
         {"open-network", "open-network+cat:unknown"},
         {"net:" + *openCafe.id}},
        {"secured network",
         with([](FlowFeatures& f) { f.network.kind = NetworkContext::Kind::secured; }),
         {"net:" + *openCafe.id},
         {"open-network", "open-network+cat:unknown"}},
        {"no mode", with([](FlowFeatures& f) { f.mode.reset(); }), {}, {"mode:paranoid"}},
        {"unsigned, invalid",
         with([](FlowFeatures& f) {
             f.isSigned = false;
             f.signatureInvalid = true;
         }),
         {"unsigned", "invalid-signature"},
         {}},
        {"brand in its own case",
         with([](FlowFeatures& f) { f.brand = "GitHub"; }),
         {"brand:GitHub"},
         {"unknown-company"}},
    };
    for (const auto& c : cases) {
        const auto keys = c.features.keys();
        for (const auto& key : c.present) EXPECT_TRUE(holds(keys, key)) << c.name << ": " << key;
        for (const auto& key : c.absent) EXPECT_FALSE(holds(keys, key)) << c.name << ": " << key;
        // A repeated key would enter a sum over the keys twice, so each list has to be free of
        // duplicates.
        EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size()) << c.name;
    }
}

TEST(FlowFeatures, DomainAndConceptsOfTheHost) {
    // Absent for no host and for addresses of both families; otherwise the domain is the
    // registrable part, lower-cased and without trailing dots, so A.B.C.CO.UK.. gives c.co.uk.
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {std::nullopt, std::nullopt}, {"A.B.C.CO.UK..", "c.co.uk"}, {"metrics.example.com", "example.com"},
        {"192.0.2.1", std::nullopt},  {"::1", std::nullopt},
    };
    for (const auto& [host, domain] : cases) {
        EXPECT_EQ(with([&](FlowFeatures& f) { f.host = host; }).domain(), domain) << host.value_or("(none)");
    }
    // No host means no concepts, which is why the worked example lists no concept: key.
    EXPECT_TRUE(nightQuery().concepts().empty());
    EXPECT_EQ(with([](FlowFeatures& f) { f.host = "metrics.example.com"; }).concepts(),
              HostConceptSet{HostConcept::telemetry});
}

}  // namespace
}  // namespace tolva
