/*
 * Drives the flow tracker step by step: track() registers an admitted flow, and inspect() takes
 * its id, a chunk's offset and bytes, the settings, whether to enforce and a threat test, and
 * returns an action plus an optional event. After waitForMore the tests hand over the same bytes
 * again from the same offset, only longer; after peekMore they go on at a later offset. A drop
 * ends the tracking, and so does allowRest where it is checked, so a flow is tracked again before
 * its next scenario.
 */
#include <gtest/gtest.h>

#include "engine/RuleEngine.h"
#include "inspection/FlowInspectionTracker.h"
#include "support/Fixtures.h"

namespace tolva {
namespace {

using Tracker = FlowInspectionTracker;
using Bytes = std::vector<std::uint8_t>;

// Builds an event as it looks when a flow was just let through: kind opened, verdict allow. A
// result that says blocked or inspected must therefore come from the tracker. The default remote
// address lies outside the local network, which matters because a secret sent to a local address
// is reported without a drop.
FlowEvent flow(std::uint16_t port, NetProto proto = NetProto::tcp, std::string remoteIP = "203.0.113.5") {
    FlowEvent event;
    // A fresh id keeps the flows apart, since inspect() is told nothing else about which flow the
    // bytes belong to.
    event.id = UUID::random();
    event.kind = FlowEvent::Kind::opened;
    event.app = AppIdentity{"com.example.Browser", "ABCDE12345", "/usr/bin/browser", false, false};
    event.remoteIP = std::move(remoteIP);
    event.remotePort = port;
    event.proto = proto;
    event.verdict = Action::allow;
    return event;
}

Bytes bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// With this test no host is a threat, so a drop can only come from a secret in plain text or from
// a DNS tunnel.
bool noThreats(std::string_view) { return false; }
// Compares the whole name, so a drop also shows that the server name was cut out of the hello
// exactly.
bool exampleIsThreat(std::string_view host) { return host == "example.com"; }

TEST(FlowInspectionTracker, PlansByPortProtocolAndSettings) {
    // Default-built settings have the three checks on, so the {} passed to inspect() further down
    // means the same as this.
    const InspectionSettings all;
    const InspectionSettings none{.tlsHandshake = false, .plaintextDLP = false, .dnsTunneling = false};
    struct Case {
        std::uint16_t port;
        NetProto proto;
        InspectionSettings settings;
        Tracker::Plan plan;
    };
    // In these cases the first flag of a plan is set for port 53 alone, even with the checks off:
    // 53/udp with none gives {true, false}. The second flag needs a switched-on check that fits
    // both port and protocol, so 443/tcp has it with all but not with none, and 443/udp never has
    // it.
    const Case cases[] = {
        {443, NetProto::tcp, all, {false, true}},   {443, NetProto::tcp, none, {false, false}},
        {443, NetProto::udp, all, {false, false}},  {80, NetProto::tcp, all, {false, true}},
        {8080, NetProto::tcp, all, {false, true}},  {8080, NetProto::tcp, none, {false, false}},
        {80, NetProto::udp, all, {false, false}},   {53, NetProto::udp, all, {true, true}},
        {53, NetProto::tcp, all, {true, true}},     {53, NetProto::udp, none, {true, false}},
        {5353, NetProto::udp, all, {false, false}}, {22, NetProto::tcp, all, {false, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tracker::plan(flow(c.port, c.proto), c.settings), c.plan) << c.port << " " << rawValue(c.proto);
    }
}

TEST(FlowInspectionTracker, AnUntrackedFlowPassesUntouched) {
    Tracker tracker;
    const auto result = tracker.inspect(UUID::random(), 0, bytesOf("GET / HTTP/1.1\r\n\r\n"), {}, true, noThreats);
    EXPECT_EQ(result.action, Tracker::PeekAction::allowRest);
    EXPECT_FALSE(result.emit.has_value());
}

TEST(FlowInspectionTracker, WaitsForAClientHelloWrittenInPieces) {
    const Bytes hello = testing::fixtureBytes("tls/openssl-tls13-alpn.bin");
    const FlowEvent event = flow(443);
    Tracker tracker;
    tracker.track(event);
    // Three bytes do not even fill the five-byte TLS record header, and the last length lacks just
    // the final byte. Each slice starts at the beginning of the hello with offset 0, because
    // waitForMore consumes nothing.
    for (const std::size_t piece : {std::size_t{3}, std::size_t{60}, hello.size() - 1}) {
        const auto result =
            tracker.inspect(event.id, 0, Bytes(hello.begin(), hello.begin() + piece), {}, true, exampleIsThreat);
        EXPECT_EQ(result.action, Tracker::PeekAction::waitForMore) << piece;
        EXPECT_FALSE(result.emit.has_value());
    }
    // The waits left the flow tracked, so the full hello can still be judged. The drop ends that,
    // which is why the event is tracked anew below.
    EXPECT_EQ(tracker.inspect(event.id, 0, hello, {}, true, exampleIsThreat).action, Tracker::PeekAction::drop);

    // A hello longer than one peek: its first peek waits, the whole hello is judged.
    const Bytes longHello = testing::fixtureBytes("tls/openssl-long-alpn.bin");
    // Guards the slice below: with a shorter fixture, begin() + peekSize would run past the end.
    ASSERT_GT(longHello.size(), Tracker::peekSize);
    const auto bigIsThreat = [](std::string_view host) { return host == "big.example.com"; };
    tracker.track(event);
    const Bytes firstPeek(longHello.begin(), longHello.begin() + Tracker::peekSize);
    EXPECT_EQ(tracker.inspect(event.id, 0, firstPeek, {}, true, bigIsThreat).action, Tracker::PeekAction::waitForMore);
    EXPECT_EQ(tracker.inspect(event.id, 0, longHello, {}, true, bigIsThreat).action, Tracker::PeekAction::drop);

    // Other bytes on the TLS port are judged as they come.
    tracker.track(event);
    // A TLS handshake record starts with 0x16 and 'S' is 0x53, so no further bytes could turn this
    // into a hello and there is nothing to wait for.
    EXPECT_EQ(tracker.inspect(event.id, 0, bytesOf("SSH-2.0-"), {}, true, exampleIsThreat).action,
              Tracker::PeekAction::allowRest);
}

TEST(FlowInspectionTracker, DropsOrReportsAClientHelloNamingAThreat) {
    const Bytes hello = testing::fixtureBytes("tls/openssl-tls13-alpn.bin");
    const FlowEvent event = flow(443);

    Tracker tracker;
    tracker.track(event);
    auto result = tracker.inspect(event.id, 0, hello, {}, true, exampleIsThreat);
    EXPECT_EQ(result.action, Tracker::PeekAction::drop);
    ASSERT_TRUE(result.emit.has_value());
    EXPECT_EQ(result.emit->kind, FlowEvent::Kind::blocked);
    EXPECT_EQ(result.emit->verdict, Action::deny);
    EXPECT_EQ(result.emit->matchedRuleID, RuleEngine::inspectionRuleID);
    // Spelled out as text as well, because the comparison above would still hold if the constant
    // itself were changed.
    EXPECT_EQ(result.emit->matchedRuleID->uuidString(), "B10C0000-0000-4000-8000-000000000004");
    EXPECT_EQ(result.emit->inspection->blockedReason, "TLS server name is a known threat");
    EXPECT_EQ(result.emit->id, event.id);
    EXPECT_EQ(result.emit->app, event.app);
    EXPECT_FALSE(tracker.isTracking(event.id));

    // Not enforcing: the flow goes on and the event still carries the reason.
    tracker.track(event);
    result = tracker.inspect(event.id, 0, hello, {}, false, exampleIsThreat);
    EXPECT_EQ(result.action, Tracker::PeekAction::allowRest);
    ASSERT_TRUE(result.emit.has_value());
    EXPECT_EQ(result.emit->kind, FlowEvent::Kind::inspected);
    EXPECT_EQ(result.emit->verdict, Action::allow);
    EXPECT_EQ(result.emit->inspection->sni, "example.com");
    EXPECT_EQ(result.emit->inspection->blockedReason, "TLS server name is a known threat");
    EXPECT_FALSE(tracker.isTracking(event.id));

    // Bytes that are not a ClientHello: nothing to report, and no more looking.
    tracker.track(event);
    // The first byte, 0x17, marks TLS application data where a handshake would have 0x16, so the
    // flow is released at once instead of waiting for a hello.
    result = tracker.inspect(event.id, 0, bytesOf("\x17\x03\x03\x00\x10 application data"), {}, true, exampleIsThreat);
    EXPECT_EQ(result.action, Tracker::PeekAction::allowRest);
    EXPECT_FALSE(result.emit.has_value());
    EXPECT_FALSE(tracker.isTracking(event.id));
}

TEST(FlowInspectionTracker, FollowsAPlainHTTPFlowChunkByChunkUpToTheLimit) {
    const FlowEvent event = flow(80);
    Tracker tracker;
    tracker.track(event);

    auto result = tracker.inspect(event.id, 0, testing::fixtureBytes("http/curl-get.bin"), {}, true, noThreats);
    EXPECT_EQ(result.action, Tracker::PeekAction::peekMore);
    ASSERT_TRUE(result.emit.has_value());
    EXPECT_EQ(result.emit->kind, FlowEvent::Kind::inspected);
    EXPECT_EQ(result.emit->inspection->httpMethod, "GET");
    EXPECT_EQ(result.emit->inspection->httpHost, "www.example.test:18080");
    EXPECT_EQ(result.emit->inspection->userAgent, "curl/7.88.1");
    // Query values are masked while their names stay. The mask has a fixed width: "firewall" and
    // "2" both become three bullets, so not even the length of a value shows.
    EXPECT_EQ(result.emit->inspection->httpPath, "/search?q=\u2022\u2022\u2022&page=\u2022\u2022\u2022");

    // A later chunk without a finding yields no event, but the flow stays under watch.
    result = tracker.inspect(event.id, 110, bytesOf("more of the body, nothing secret"), {}, true, noThreats);
    EXPECT_EQ(result.action, Tracker::PeekAction::peekMore);
    EXPECT_FALSE(result.emit.has_value());

    // The number passes the Luhn check that card numbers carry: 8 + 7 * 2 + 8 * 1 = 30, a multiple
    // of ten.
    const Bytes card = bytesOf("&card=4111 1111 1111 1111");
    result = tracker.inspect(event.id, 8192, card, {}, false, noThreats);  // not enforcing: reported
    EXPECT_EQ(result.action, Tracker::PeekAction::peekMore);
    ASSERT_TRUE(result.emit.has_value());
    EXPECT_EQ(result.emit->inspection->findings, std::vector<std::string>{"Card number"});
    EXPECT_EQ(result.emit->inspection->blockedReason, "Sensitive data sent unencrypted");
    EXPECT_FALSE(result.emit->inspection->httpMethod.has_value());  // later chunks are not parsed

    // The same card bytes bring no finding once the plain-text check is off. Settings count per
    // call, so a change reaches flows that are already tracked.
    result = tracker.inspect(event.id, 16384, card, {.plaintextDLP = false}, true, noThreats);
    EXPECT_EQ(result.action, Tracker::PeekAction::peekMore);
    EXPECT_FALSE(result.emit.has_value());

    // The limit applies to where a chunk starts, not where it ends: this one has 25 bytes, starts
    // one byte below the limit and is still searched in full.
    result = tracker.inspect(event.id, Tracker::inspectionLimit - 1, card, {}, true, noThreats);
    EXPECT_EQ(result.action, Tracker::PeekAction::drop);
    ASSERT_TRUE(result.emit.has_value());
    EXPECT_EQ(result.emit->kind, FlowEvent::Kind::blocked);
    EXPECT_FALSE(tracker.isTracking(event.id));

    tracker.track(event);
    // One byte further on, the same card goes through unsearched and the tracking ends.
    result = tracker.inspect(event.id, Tracker::inspectionLimit, card, {}, true, noThreats);
    EXPECT_EQ(result.action, Tracker::PeekAction::allowRest);
    EXPECT_FALSE(result.emit.has_value());
    EXPECT_FALSE(tracker.isTracking(event.id));

    // To the local network a secret is reported, never dropped.
    const FlowEvent local = flow(8080, NetProto::tcp, "192.168.1.10");
    tracker.track(local);
    result = tracker.inspect(local.id, 4096, card, {}, true, noThreats);
    EXPECT_EQ(result.action, Tracker::PeekAction::peekMore);
    ASSERT_TRUE(result.emit.has_value());
    // No reason is given although enforcement is on and the card was found; the public flow above
    // carried one even without enforcement.
    EXPECT_FALSE(result.emit->inspection->blockedReason.has_value());
}

TEST(FlowInspectionTracker, InspectsTheFirstChunkOfADNSFlow) {
    Tracker tracker;
    const FlowEvent udp = flow(53, NetProto::udp, "192.0.2.53");
    tracker.track(udp);
    auto result = tracker.inspect(udp.id, 0, testing::fixtureBytes("dns/a-record.query.bin"), {}, true, noThreats);
    EXPECT_EQ(result.action, Tracker::PeekAction::allowRest);
    ASSERT_TRUE(result.emit.has_value());
    EXPECT_EQ(result.emit->inspection->dnsQuery, "host.example.test");
    EXPECT_FALSE(tracker.isTracking(udp.id));

    // A tunnel over TCP/53, behind a harmless first query in the same chunk.
    const FlowEvent tcp = flow(53, NetProto::tcp, "192.0.2.53");
    tracker.track(tcp);
    result = tracker.inspect(tcp.id, 0, testing::fixtureBytes("dns/tunnel-tcp.query.bin"), {}, true, noThreats);
    EXPECT_EQ(result.action, Tracker::PeekAction::drop);
    ASSERT_TRUE(result.emit.has_value());
    EXPECT_EQ(result.emit->inspection->blockedReason, "DNS query carries hidden data");
    // The event names the first query of the chunk, not the one that caused the drop.
    EXPECT_EQ(result.emit->inspection->dnsQuery, "www.example.test");
}

// Over TCP a DNS server reads on until a message is whole, and so does the tunnel check: a length
// written alone, or a message cut anywhere, waits for the rest. A hello on the DNS port waits
// for its rest too.
TEST(FlowInspectionTracker, OnTheDNSPortCutMessagesAndHellosWaitForTheirRest) {
    const Bytes stream = testing::fixtureBytes("dns/tunnel-tcp.query.bin");
    // Each DNS message over TCP follows a two-byte length, high byte first. Leading bytes 0 and
    // 34, for example, would put the second message at 2 + 34 = 36.
    const std::size_t second = 2 + (std::size_t{stream[0]} << 8 | stream[1]);
    const Bytes tunnel(stream.begin() + static_cast<std::ptrdiff_t>(second), stream.end());
    const FlowEvent tcp = flow(53, NetProto::tcp, "192.0.2.53");
    Tracker tracker;
    tracker.track(tcp);
    // These cut the message inside its length, right after the length, one byte into the message
    // and one byte before its end.
    for (const std::size_t length : {std::size_t{1}, std::size_t{2}, std::size_t{3}, tunnel.size() - 1}) {
        const auto result =
            tracker.inspect(tcp.id, 0, Bytes(tunnel.begin(), tunnel.begin() + length), {}, true, noThreats);
        EXPECT_EQ(result.action, Tracker::PeekAction::waitForMore) << length;
    }
    // Whole queries in a row are read; one cut behind them is waited for as well.
    EXPECT_EQ(tracker.inspect(tcp.id, 0, Bytes(stream.begin(), stream.end() - 1), {}, true, noThreats).action,
              Tracker::PeekAction::waitForMore);
    EXPECT_EQ(tracker.inspect(tcp.id, 0, tunnel, {}, true, noThreats).action, Tracker::PeekAction::drop);

    const Bytes hello = testing::fixtureBytes("tls/openssl-tls13-alpn.bin");
    tracker.track(tcp);
    // Read as a DNS length, the leading 0x16 0x03 of a hello would announce 5635 bytes. The drop
    // below shows that it is judged as a hello instead.
    EXPECT_EQ(tracker.inspect(tcp.id, 0, Bytes(hello.begin(), hello.begin() + 10), {}, true, exampleIsThreat).action,
              Tracker::PeekAction::waitForMore);
    EXPECT_EQ(tracker.inspect(tcp.id, 0, hello, {}, true, exampleIsThreat).action, Tracker::PeekAction::drop);

    // A datagram is whole as it comes.
    const FlowEvent udp = flow(53, NetProto::udp, "192.0.2.53");
    tracker.track(udp);
    EXPECT_EQ(tracker.inspect(udp.id, 0, Bytes{0x12}, {}, true, noThreats).action, Tracker::PeekAction::allowRest);
}

TEST(FlowInspectionTracker, TheStoredEventStaysAsAdmitted) {
    const FlowEvent event = flow(80);
    Tracker tracker;
    tracker.track(event);
    const Bytes request = testing::fixtureBytes("http/curl-post-form.bin");
    // Not enforcing matters here: the form holds a card number, so an enforced call would drop the
    // flow and leave nothing tracked for the second one. Equal inspections then show that the
    // first call wrote nothing into the stored event.
    const auto first = tracker.inspect(event.id, 0, request, {}, false, noThreats);
    const auto again = tracker.inspect(event.id, 0, request, {}, false, noThreats);
    ASSERT_TRUE(first.emit && again.emit);
    EXPECT_EQ(first.emit->inspection, again.emit->inspection);
    EXPECT_EQ(again.emit->kind, FlowEvent::Kind::inspected);
    tracker.finish(event.id);
    tracker.finish(event.id);  // finishing twice is harmless
    EXPECT_FALSE(tracker.isTracking(event.id));
}

}  // namespace
}  // namespace tolva
