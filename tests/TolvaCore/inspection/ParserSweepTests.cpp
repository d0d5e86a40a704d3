#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "foundation/Unicode.h"
#include "inspection/DNSParser.h"
#include "inspection/DNSQueryAnalyzer.h"
#include "inspection/HTTPRequest.h"
#include "inspection/InspectionPolicy.h"
#include "inspection/PayloadInspector.h"
#include "inspection/TLSClientHello.h"
#include "support/Fixtures.h"
#include "support/TestPaths.h"

// Every parser of peeked bytes is fed every prefix of the real captures and randomly damaged
// copies of them. Nothing may crash or read out of bounds (the sanitizer build runs this); a
// prefix gives nothing where the format needs the whole message and otherwise a leading part of
// what the whole gives; a damaged copy never yields more than its bytes can hold.
namespace tolva {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<Bytes> fixtures(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TOLVA_TEST_FIXTURES) + "/" + folder)) {
        if (entry.path().extension() == ".bin") names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    std::vector<Bytes> result;
    for (const auto& name : names) result.push_back(testing::fixtureBytes(folder + "/" + name));
    return result;
}

Bytes prefix(const Bytes& bytes, std::size_t length) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

// Whether `part` is a leading part of `whole`.
template <class T>
bool leads(const std::vector<T>& part, const std::vector<T>& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// Copies of `bytes` with a few bytes overwritten, some also cut short.
std::vector<Bytes> damaged(const Bytes& bytes, std::mt19937& random, int count = 300) {
    std::vector<Bytes> copies;
    for (int i = 0; i < count; ++i) {
        Bytes copy = bytes;
        const int changes = std::uniform_int_distribution(1, 8)(random);
        for (int c = 0; c < changes && !copy.empty(); ++c) {
            const auto at = std::uniform_int_distribution<std::size_t>(0, copy.size() - 1)(random);
            // Small values hit lengths and label types; any value hits the rest.
            copy[at] = static_cast<std::uint8_t>(random() % 2 ? random() % 4 : random());
        }
        if (random() % 3 == 0 && !copy.empty())
            copy.resize(std::uniform_int_distribution<std::size_t>(0, copy.size())(random));
        copies.push_back(std::move(copy));
    }
    return copies;
}

void checkDamagedClientHello(const Bytes& bytes) {
    const auto hello = TLSClientHello::parse(bytes);
    if (!hello) return;
    // 36 characters; the two ALPN ones are whatever the client sent (possibly U+FFFD).
    EXPECT_EQ(unicode::codePointCount(hello->fingerprint()), 36u);
    // Each value is read from bytes of its own: two a suite or version, four an extension's type
    // and length, at least one a protocol name's length.
    EXPECT_LE(2 * hello->cipherSuites.size() + 4 * hello->extensions.size() + 2 * hello->supportedVersions.size() +
                  hello->alpn.size(),
              bytes.size());
}

TEST(ParserSweep, ClientHellos) {
    std::mt19937 random(1);
    for (const auto& hello : fixtures("tls")) {
        ASSERT_TRUE(TLSClientHello::parse(hello).has_value());
        for (std::size_t length = 0; length < hello.size(); ++length) {
            EXPECT_FALSE(TLSClientHello::parse(prefix(hello, length)).has_value()) << length;  // does not fit
        }
        for (const auto& copy : damaged(hello, random)) checkDamagedClientHello(copy);
    }
}

TEST(ParserSweep, HTTPRequests) {
    std::mt19937 random(2);
    for (const auto& request : fixtures("http")) {
        const auto full = HTTPRequest::parse(request);
        ASSERT_TRUE(full.has_value());
        const std::size_t headLength = request.size() - full->body.size();
        // The request as read when the body holds only `bytes`.
        const auto withBody = [&](Bytes body) {
            HTTPRequest expected = *full;
            expected.body = std::move(body);
            return expected;
        };
        for (std::size_t length = 0; length <= request.size(); ++length) {
            const auto parsed = HTTPRequest::parse(prefix(request, length));
            EXPECT_EQ(parsed.has_value(), length >= headLength) << length;
            if (parsed) {
                EXPECT_EQ(*parsed, withBody(Bytes(full->body.begin(), full->body.begin() + (length - headLength))))
                    << length;
            }
            PayloadInspector::scan(prefix(request, length), PayloadInspector::standardLimit);
        }
        for (const auto& copy : damaged(request, random)) {
            if (const auto parsed = HTTPRequest::parse(copy)) {
                // A request line of 12 bytes at least, 3 a header line, 4 to end the head.
                EXPECT_LE(parsed->body.size() + 3 * parsed->headers.size() + 16, copy.size());
                // Damage after the head changes only the body.
                if (copy.size() >= headLength &&
                    std::equal(request.begin(), request.begin() + headLength, copy.begin())) {
                    EXPECT_EQ(*parsed, withBody(Bytes(copy.begin() + headLength, copy.end())));
                }
            }
            PayloadInspector::scan(copy, PayloadInspector::standardLimit);
        }
    }
}

TEST(ParserSweep, DNSMessagesAndStreams) {
    std::mt19937 random(3);
    for (const auto& message : fixtures("dns")) {
        const auto full = DNSParser::parse(message);
        const auto fullStream = DNSParser::parseStream(message);
        for (std::size_t length = 0; length <= message.size(); ++length) {
            const Bytes cut = prefix(message, length);
            // A cut message gives the answers read before the cut; a cut stream its whole messages.
            EXPECT_TRUE(leads(DNSParser::parse(cut), full)) << length;
            EXPECT_TRUE(leads(DNSParser::parseStream(cut), fullStream)) << length;
            for (std::size_t offset = 0; offset < length; offset += 7) DNSParser::readName(cut, offset);
        }
        for (const auto& copy : damaged(message, random)) {
            const auto mappings = DNSParser::parse(copy);
            // Every address answers the one question; each takes a record of 15 bytes at least.
            for (const auto& mapping : mappings) EXPECT_EQ(mapping.name, mappings.front().name);
            EXPECT_LE(15 * mappings.size(), copy.size());
            EXPECT_LE(15 * DNSParser::parseStream(copy).size(), copy.size());
        }
    }
}

// The texts a note names the flow's peer and request by.
std::vector<std::optional<std::string>> namingTexts(const InspectionNote& note) {
    return {note.sni,      note.alpn,     note.tlsFingerprint, note.httpMethod,
            note.httpHost, note.httpPath, note.userAgent,      note.dnsQuery};
}

TEST(ParserSweep, InspectionPolicyOnEveryCapture) {
    std::mt19937 random(4);
    const auto threat = [](std::string_view host) { return host.size() % 2 == 0; };
    const auto decide = [&](const Bytes& input, NetProto proto) {
        const auto decision = InspectionPolicy::decide(input, "203.0.113.5", 53, proto, {}, threat);
        EXPECT_EQ(decision.block.has_value(), decision.note.blockedReason.has_value());
        DNSQueryAnalyzer::streamQueryNames(input);
        return decision;
    };
    for (const char* folder : {"tls", "http", "dns"}) {
        for (const auto& capture : fixtures(folder)) {
            for (const auto proto : {NetProto::tcp, NetProto::udp}) {
                // A cut capture names nothing, or what the whole one names.
                const auto whole = namingTexts(decide(capture, proto).note);
                for (std::size_t length = 0; length <= capture.size(); length += 3) {
                    const auto cut = namingTexts(decide(prefix(capture, length), proto).note);
                    for (std::size_t i = 0; i < cut.size(); ++i) {
                        if (cut[i]) {
                            EXPECT_EQ(cut[i], whole[i]) << folder << " text " << i << " cut at " << length;
                        }
                    }
                }
            }
            for (const auto& copy : damaged(capture, random, 100)) {
                for (const auto proto : {NetProto::tcp, NetProto::udp}) decide(copy, proto);
            }
        }
    }
}

}  // namespace
}  // namespace tolva
