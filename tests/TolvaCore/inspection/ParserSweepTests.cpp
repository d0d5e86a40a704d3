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

// Every parser of peeked bytes is fed every prefix of the real captures and randomly damaged
// copies of them. Most checks here are that nothing crashes or reads out of bounds (run under
// the sanitizer build); where a prefix has a known answer it is checked too.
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

void useClientHello(const std::optional<TLSClientHello>& hello) {
    // 36 characters; the two ALPN ones are whatever the client sent (possibly U+FFFD).
    if (hello) {
        EXPECT_EQ(unicode::codePointCount(hello->fingerprint()), 36u);
    }
}

TEST(ParserSweep, ClientHellos) {
    std::mt19937 random(1);
    for (const auto& hello : fixtures("tls")) {
        ASSERT_TRUE(TLSClientHello::parse(hello).has_value());
        for (std::size_t length = 0; length < hello.size(); ++length) {
            EXPECT_FALSE(TLSClientHello::parse(prefix(hello, length)).has_value()) << length;  // does not fit
        }
        for (const auto& copy : damaged(hello, random)) useClientHello(TLSClientHello::parse(copy));
    }
}

TEST(ParserSweep, HTTPRequests) {
    std::mt19937 random(2);
    for (const auto& request : fixtures("http")) {
        const auto full = HTTPRequest::parse(request);
        ASSERT_TRUE(full.has_value());
        const std::size_t headLength = request.size() - full->body.size();
        for (std::size_t length = 0; length <= request.size(); ++length) {
            const auto parsed = HTTPRequest::parse(prefix(request, length));
            EXPECT_EQ(parsed.has_value(), length >= headLength) << length;
            if (parsed) {
                EXPECT_EQ(parsed->body.size(), length - headLength);
            }
            PayloadInspector::scan(prefix(request, length), PayloadInspector::standardLimit);
        }
        for (const auto& copy : damaged(request, random)) {
            HTTPRequest::parse(copy);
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
            EXPECT_LE(DNSParser::parse(cut).size(), full.size());
            // A stream yields whole messages only, so a cut stream gives a leading part of the whole.
            const auto stream = DNSParser::parseStream(cut);
            ASSERT_LE(stream.size(), fullStream.size());
            EXPECT_TRUE(std::equal(stream.begin(), stream.end(), fullStream.begin())) << length;
            for (std::size_t offset = 0; offset < length; offset += 7) DNSParser::readName(cut, offset);
        }
        for (const auto& copy : damaged(message, random)) {
            DNSParser::parse(copy);
            DNSParser::parseStream(copy);
        }
    }
}

TEST(ParserSweep, InspectionPolicyOnEveryCapture) {
    std::mt19937 random(4);
    const auto threat = [](std::string_view host) { return host.size() % 2 == 0; };
    for (const char* folder : {"tls", "http", "dns"}) {
        for (const auto& capture : fixtures(folder)) {
            std::vector<Bytes> inputs = damaged(capture, random, 100);
            for (std::size_t length = 0; length <= capture.size(); length += 3)
                inputs.push_back(prefix(capture, length));
            for (const auto& input : inputs) {
                for (const auto proto : {NetProto::tcp, NetProto::udp}) {
                    const auto decision = InspectionPolicy::decide(input, "203.0.113.5", 53, proto, {}, threat);
                    EXPECT_EQ(decision.block.has_value(), decision.note.blockedReason.has_value());
                    DNSQueryAnalyzer::streamQueryNames(input);
                }
            }
        }
    }
}

}  // namespace
}  // namespace tolva
