#include <gtest/gtest.h>

#include "inspection/InspectionPolicy.h"
#include "inspection/TLSClientHello.h"
#include "support/Fixtures.h"

namespace tolva {
namespace {

using Block = InspectionPolicy::Block;
using Bytes = std::vector<std::uint8_t>;

const std::string bullets = "\u2022\u2022\u2022";

Bytes bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

bool noThreats(std::string_view) { return false; }
bool exampleIsThreat(std::string_view host) { return host == "example.com"; }

InspectionPolicy::Verdict decide(const Bytes& payload, std::string_view address, std::uint16_t port,
                                 NetProto proto = NetProto::tcp, InspectionSettings settings = {},
                                 const InspectionPolicy::ThreatTest& isThreat = noThreats) {
    return InspectionPolicy::decide(payload, address, port, proto, settings, isThreat);
}

TEST(InspectionPolicy, NotesClientHellosAndBlocksThreatServerNames) {
    const Bytes hello = testing::fixtureBytes("tls/openssl-tls13-alpn.bin");
    auto decision = decide(hello, "93.184.216.34", 443);
    EXPECT_FALSE(decision.block.has_value());
    EXPECT_EQ(decision.note.sni, "example.com");
    EXPECT_EQ(decision.note.alpn, "h2");
    EXPECT_EQ(decision.note.tlsFingerprint, "t13d3111h2_e8f1e7e78f70_13d38146474a");

    const auto isThreat = [](std::string_view host) { return host == "example.com"; };
    decision = decide(hello, "93.184.216.34", 443, NetProto::tcp, {}, isThreat);
    EXPECT_EQ(decision.block, Block::threatSNI);
    EXPECT_EQ(decision.note.blockedReason, "TLS server name is a known threat");

    // Without a server name nothing is blocked; the port is not looked at.
    decision = decide(testing::fixtureBytes("tls/openssl-tls12-nosni.bin"), "93.184.216.34", 8443, NetProto::tcp, {},
                      [](std::string_view) { return true; });
    EXPECT_FALSE(decision.block.has_value());
    EXPECT_FALSE(decision.note.sni.has_value());
    EXPECT_EQ(decision.note.tlsFingerprint->substr(3, 1), "i");

    // Not looked for: a ClientHello is neither HTTP nor DNS.
    EXPECT_EQ(decide(hello, "93.184.216.34", 443, NetProto::tcp, {.tlsHandshake = false}, isThreat),
              InspectionPolicy::Verdict{});
}

TEST(InspectionPolicy, NotesHTTPRequestsAndBlocksSecretsSentToTheInternet) {
    const Bytes form = testing::fixtureBytes("http/curl-post-form.bin");
    auto decision = decide(form, "203.0.113.5", 80);
    EXPECT_EQ(decision.block, Block::plaintextSecret);
    EXPECT_EQ(decision.note.httpMethod, "POST");
    EXPECT_EQ(decision.note.httpHost, "127.0.0.1:18080");
    EXPECT_EQ(decision.note.httpPath, "/checkout");
    EXPECT_EQ(decision.note.userAgent, "Sentora-Test/1.0");
    EXPECT_EQ(decision.note.findings, (std::vector<std::string>{"Card number", "Password"}));
    EXPECT_EQ(decision.note.blockedReason, "Sensitive data sent unencrypted");

    // The local network is not the Internet: noted, not blocked.
    for (const char* local : {"192.168.1.20", "fe80::1", "::ffff:10.0.0.1"}) {
        decision = decide(form, local, 80);
        EXPECT_FALSE(decision.block.has_value()) << local;
        EXPECT_EQ(decision.note.findings.size(), 2u) << local;
        EXPECT_FALSE(decision.note.blockedReason.has_value());
    }

    // Not looked for: still noted.
    decision = decide(form, "203.0.113.5", 80, NetProto::tcp, {.plaintextDLP = false});
    EXPECT_FALSE(decision.block.has_value());
    EXPECT_EQ(decision.note.httpMethod, "POST");
    EXPECT_TRUE(decision.note.findings.empty());

    // E-mail addresses alone are neither findings nor a reason to block.
    decision = decide(bytesOf("POST /c HTTP/1.1\r\nHost: a\r\n\r\nmail=someone@example.com"), "203.0.113.5", 8080);
    EXPECT_FALSE(decision.block.has_value());
    EXPECT_TRUE(decision.note.findings.empty());
    EXPECT_EQ(decision.note.httpPath, "/c");
}

TEST(InspectionPolicy, SecretsInThePathAreFoundButNeverKeptInTheNote) {
    auto decision = decide(bytesOf("GET /pay?card=4111-1111-1111-1111&lang=en HTTP/1.1\r\n\r\n"), "203.0.113.5", 80);
    EXPECT_EQ(decision.block, Block::plaintextSecret);
    EXPECT_EQ(decision.note.findings, std::vector<std::string>{"Card number"});
    EXPECT_EQ(decision.note.httpPath, "/pay?card=" + bullets + "&lang=" + bullets);

    decision = decide(bytesOf("GET /v1/AKIAIOSFODNN7EXAMPLE/objects HTTP/1.1\r\n\r\n"), "203.0.113.5", 80);
    EXPECT_EQ(decision.note.findings, std::vector<std::string>{"API key or token"});
    EXPECT_EQ(decision.note.httpPath, "/v1/AKIAIO\u2026/objects");

    const std::pair<const char*, std::string> paths[] = {
        {"/search?q=firewall&page=2", "/search?q=" + bullets + "&page=" + bullets},
        {"/a?token", "/a?" + bullets},
        {"/a?x=&&y=1", "/a?x=&&y=" + bullets},
        {"/plain/path", "/plain/path"},
        {"/mail/someone@example.com", "/mail/s" + bullets + "@example.com"},
    };
    for (const auto& [path, noted] : paths) EXPECT_EQ(InspectionPolicy::notedPath(path), noted) << path;

    // Masked first, then cut to 200 characters.
    const std::string longPath = "/" + std::string(299, 'p');
    EXPECT_EQ(InspectionPolicy::notedPath(longPath), longPath.substr(0, 200));
    EXPECT_EQ(InspectionPolicy::notedPath("/" + std::string(150, 'x') + "é" + std::string(100, 'y')).size(), 201u);
}

TEST(InspectionPolicy, BlocksTunnellingDNSQueries) {
    const Bytes tunnel = testing::fixtureBytes("dns/tunnel-udp.query.bin");
    const std::string name = "q8f3kz1x9vb2m7wq0p4ls6dj5hc8ty3na1e.t.example.test";
    auto decision = decide(tunnel, "192.0.2.53", 53, NetProto::udp);
    EXPECT_EQ(decision.block, Block::dnsTunnel);
    EXPECT_EQ(decision.note.dnsQuery, name);
    EXPECT_EQ(decision.note.blockedReason, "DNS query carries hidden data");

    decision = decide(tunnel, "192.0.2.53", 53, NetProto::udp, {.dnsTunneling = false});
    EXPECT_FALSE(decision.block.has_value());
    EXPECT_EQ(decision.note.dnsQuery, name);

    EXPECT_EQ(decide(tunnel, "192.0.2.53", 8053, NetProto::udp), InspectionPolicy::Verdict{});
    EXPECT_EQ(decide(testing::fixtureBytes("dns/a-record.query.bin"), "192.0.2.53", 5353, NetProto::udp).note.dnsQuery,
              "host.example.test");
}

TEST(InspectionPolicy, ReadsEveryFramedQueryOfADNSStreamOverTCP) {
    // A harmless query first, the tunnelling one second, in one chunk.
    const Bytes stream = testing::fixtureBytes("dns/tunnel-tcp.query.bin");
    auto decision = decide(stream, "192.0.2.53", 53, NetProto::tcp);
    EXPECT_EQ(decision.block, Block::dnsTunnel);
    EXPECT_EQ(decision.note.dnsQuery, "www.example.test");

    // A root query names nothing worth noting.
    Bytes root = {0, 17, 0x12, 0x34, 0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1};
    EXPECT_EQ(decide(root, "192.0.2.53", 53, NetProto::tcp), InspectionPolicy::Verdict{});
    EXPECT_EQ(decide(Bytes(root.begin() + 2, root.end()), "192.0.2.53", 53, NetProto::udp),
              InspectionPolicy::Verdict{});
}

// A UDP query whose id begins with a TLS record's type byte and whose labels are laid out so
// that a reader trying TLS first takes it for a ClientHello without a server name.
Bytes queryReadableAsClientHello(const std::string& name) {
    Bytes query = {0x16, 0x03, 0x01, 0x20, 0, 1, 0, 0, 0, 0, 0, 0};  // flags as dig sets them
    for (const auto& label : {name.substr(0, 40), name.substr(41, 25), std::string("example"), std::string("test")}) {
        query.push_back(static_cast<std::uint8_t>(label.size()));
        query.insert(query.end(), label.begin(), label.end());
    }
    query.insert(query.end(), {0, 0, 1, 0, 1});
    return query;
}

TEST(InspectionPolicy, OnDNSPortsWhatReadsAsDNSIsDNS) {
    // The 31st character lands where a session id's length would be; the name ends just after it.
    const std::string name = "k7q2x9vb3m8wz1p5ls6dj4hcfty3na0r8e2u6g4i.mfz7k2q9w4x1c8v3b6n5j0h2d.example.test";
    const Bytes query = queryReadableAsClientHello(name);
    ASSERT_TRUE(TLSClientHello::parse(query).has_value());
    auto decision = decide(query, "192.0.2.53", 53, NetProto::udp);
    EXPECT_EQ(decision.block, Block::dnsTunnel);
    EXPECT_EQ(decision.note.dnsQuery, name);
    EXPECT_FALSE(decision.note.tlsFingerprint.has_value());

    // Port 853 carries DNS over TLS, and sometimes plain DNS over TCP: whole messages are DNS.
    decision = decide(testing::fixtureBytes("dns/tunnel-tcp.query.bin"), "192.0.2.53", 853, NetProto::tcp);
    EXPECT_EQ(decision.block, Block::dnsTunnel);
    EXPECT_EQ(decision.note.dnsQuery, "www.example.test");
    decision = decide(testing::fixtureBytes("tls/openssl-tls13-alpn.bin"), "192.0.2.53", 853, NetProto::tcp);
    EXPECT_EQ(decision.note.sni, "example.com");
    EXPECT_FALSE(decision.note.dnsQuery.has_value());
}

TEST(InspectionPolicy, OnDNSPortsAHelloThatAlsoReadsAsDNSIsCheckedForItsName) {
    // The random (bytes 11 to 42) is the client's to choose; here it also holds a question, where
    // a datagram's reading (byte 12) or a stream's reading (byte 14, after the length) finds one.
    const Bytes question = {3, 'w', 'w', 'w', 0};
    for (const auto& [proto, at] : {std::pair{NetProto::udp, 12}, std::pair{NetProto::tcp, 14}}) {
        SCOPED_TRACE(rawValue(proto));
        Bytes hello = testing::fixtureBytes("tls/openssl-tls13-alpn.bin");
        std::ranges::copy(question, hello.begin() + at);
        ASSERT_EQ(TLSClientHello::parse(hello)->serverName, "example.com");

        const auto decision = decide(hello, "192.0.2.53", 53, proto, {}, exampleIsThreat);
        EXPECT_EQ(decision.note.dnsQuery, "www");
        EXPECT_EQ(decision.note.sni, "example.com");
        EXPECT_EQ(decision.block, Block::threatSNI);
        EXPECT_EQ(decision.note.blockedReason, InspectionPolicy::reason(Block::threatSNI));
    }
}

TEST(InspectionPolicy, OtherBytesGiveAnEmptyNote) {
    EXPECT_EQ(decide({}, "203.0.113.5", 443), InspectionPolicy::Verdict{});
    EXPECT_EQ(decide(bytesOf("SSH-2.0-OpenSSH_9.2\r\n"), "203.0.113.5", 22), InspectionPolicy::Verdict{});
    EXPECT_EQ(rawValue(Block::dnsTunnel), "dnsTunnel");
    EXPECT_EQ(fromRawValue<Block>("threatSNI"), Block::threatSNI);
    EXPECT_FALSE(fromRawValue<Block>("ThreatSNI").has_value());
}

}  // namespace
}  // namespace tolva
