/*
 * Checks the rules for listing and naming connections: which rows are kept and in what order,
 * under which key a flow is grouped, and which host names are worth keeping. The rules are called
 * as plain functions on values built in the test, with no state carried from one test to the next.
 */
#include <gtest/gtest.h>

#include "flow/FlowEvent.h"
#include "naming/ConnectionFilter.h"
#include "naming/HostKeying.h"
#include "naming/PassiveDNSPolicy.h"

namespace tolva {
namespace {

// ConnectionFilter reads rows through accessors, so a small type offering the same ones is enough
// here. Equality over the three fields lets whole vectors be compared.
struct HostRow {
    std::string key;
    Category kind;
    std::uint64_t bytes;
    const std::string& appKey() const { return key; }
    Category category() const { return kind; }
    std::uint64_t totalBytes() const { return bytes; }
    friend bool operator==(const HostRow&, const HostRow&) = default;
};

TEST(ConnectionFilter, KeepsTheSelectedAppAndVisibleCategoriesLargestFirst) {
    const std::vector<HostRow> rows = {
        {"a", Category::content, 10}, {"b", Category::telemetry, 30}, {"a", Category::telemetry, 20},
        {"a", Category::auth, 20},    {"b", Category::content, 40},
    };
    // Sorted by bytes: 40, 30, 20, 20, 10. rows[2] and rows[3] tie at 20 and must keep their input
    // order, so the sort has to be stable.
    EXPECT_EQ(ConnectionFilter::apply(rows, std::nullopt, {}),
              (std::vector<HostRow>{rows[4], rows[1], rows[2], rows[3], rows[0]}));
    // The set names the categories to hide: telemetry drops rows[2] and leaves 20 and 10.
    EXPECT_EQ(ConnectionFilter::apply(rows, std::string("a"), {Category::telemetry}),
              (std::vector<HostRow>{rows[3], rows[0]}));
    EXPECT_EQ(ConnectionFilter::filter(rows, std::string("A"), {}), std::vector<HostRow>{});
    EXPECT_EQ(rows.size(), 5u);
}

TEST(ConnectionFilter, NameLookupPorts) {
    for (const std::uint16_t port : {53, 853, 5353}) EXPECT_TRUE(ConnectionFilter::isDNSPort(port)) << port;
    for (const std::uint16_t port : {0, 52, 54, 443, 5354, 65535})
        EXPECT_FALSE(ConnectionFilter::isDNSPort(port)) << port;
}

TEST(HostKeying, NameLookupsByResolverOthersByNormalisedName) {
    struct Case {
        std::optional<std::string> remoteHost;
        std::optional<std::string> resolvedHost;
        std::uint16_t port;
        std::string key;
    };
    // The port is looked at first: 53, 853 and 5353 give the remote address even when names are
    // known. On 443 remoteHost comes before resolvedHost, and the address is the last resort.
    const Case cases[] = {
        {"example.com", std::nullopt, 53, "192.0.2.7"},  {"example.com", "other.org", 853, "192.0.2.7"},
        {std::nullopt, "x.org", 5353, "192.0.2.7"},      {"Example.COM.", "other.org", 443, "example.com"},
        {std::nullopt, "Other.Org..", 443, "other.org"}, {std::nullopt, std::nullopt, 443, "192.0.2.7"},
    };
    for (const auto& c : cases) {
        FlowEvent event;
        event.remoteHost = c.remoteHost;
        event.resolvedHost = c.resolvedHost;
        event.remoteIP = "192.0.2.7";
        event.remotePort = c.port;
        EXPECT_EQ(HostKeying::key(event), c.key) << c.remoteHost.value_or("-") << " " << c.port;
    }
}

TEST(PassiveDNSPolicy, KeepsOnlyNamesOfServers) {
    // The same host is kept on 443 but dropped on 53 and 5353. Local and reverse-lookup names,
    // labels with a leading underscore and plain addresses are dropped on ordinary ports too, even
    // an address inside brackets and spaces.
    const std::tuple<const char*, std::uint16_t, bool> cases[] = {
        {"api.example.org", 443, true},      {"API.Example.org.", 80, true},
        {"api.example.org", 5353, false},    {"api.example.org", 53, false},
        {"printer.local", 631, false},       {"7.2.0.192.in-addr.arpa", 443, false},
        {"_airplay._tcp.local", 443, false}, {"_http._tcp.example.com", 443, false},
        {"localhost", 443, false},           {"10.0.0.1", 443, false},
        {" [2001:db8::1] ", 443, false},     {"2001:db8::1", 443, false},
    };
    for (const auto& [host, port, kept] : cases) {
        EXPECT_EQ(PassiveDNSPolicy::shouldKeep(host, port), kept) << host << " " << port;
    }
}

TEST(PassiveDNSPolicy, PrivateRelayLabel) {
    const std::optional<std::string> relay = "iCloud Private Relay";
    EXPECT_EQ(PassiveDNSPolicy::privateRelayName("mask.icloud.com"), relay);
    EXPECT_EQ(PassiveDNSPolicy::privateRelayName("Mask-H2.iCloud.com."), relay);
    EXPECT_EQ(PassiveDNSPolicy::privateRelayName("mask-api.fe2.apple-dns.net"), relay);
    // Neither a first label of "mask" nor the domain icloud.com is enough by itself.
    EXPECT_EQ(PassiveDNSPolicy::privateRelayName("mask.example.com"), std::nullopt);
    EXPECT_EQ(PassiveDNSPolicy::privateRelayName("www.icloud.com"), std::nullopt);
    EXPECT_EQ(PassiveDNSPolicy::privateRelayName(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace tolva
