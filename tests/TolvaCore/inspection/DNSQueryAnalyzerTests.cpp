#include <gtest/gtest.h>

#include "inspection/DNSQueryAnalyzer.h"
#include "support/Fixtures.h"

namespace tolva {
namespace {

std::vector<std::string> signalIDs(std::string_view name) {
    std::vector<std::string> ids;
    for (const auto& signal : DNSQueryAnalyzer::analyze(name)) ids.push_back(signal.id);
    return ids;
}

using IDs = std::vector<std::string>;

TEST(DNSQueryAnalyzer, FindsDataInInnerLabelsAndGeneratedNames) {
    const std::string thirtyTwo = "abcdefghijklmnopqrstuvwxyz012345";  // 32 distinct: entropy 5
    const std::string thirtyOne = thirtyTwo.substr(0, 31);
    // Two inner labels of 20 distinct characters; a dull third label sets the length.
    const std::string spread = "abcdefghijklmnopqrst.uvwxyz0123456789abcd.";
    const std::pair<std::string, IDs> cases[] = {
        {"", {}},
        {"localhost", {}},
        {thirtyTwo + ".com", {"dga"}},  // no inner labels: only the generated-name test applies
        {thirtyOne + ".t.example.com", {}},
        {thirtyTwo + ".t.example.com", {"tunnel"}},
        {spread + std::string(46, 'a') + ".example.com", {}},          // 100 characters
        {spread + std::string(47, 'a') + ".example.com", {"tunnel"}},  // 101
        {"www.bcdfghjklmnp.com", {"dga"}},
        {"www.bcdfghjkaexz.com", {"dga"}},  // 2 vowels of 12
        {"www.bcdfghjkaeyz.com", {}},       // y is a vowel: 3 of 12
        {"WWW.BCDFGHJKLMNP.COM.", {"dga"}},
        {"bcdfghjklmnp.com", {"dga"}},
        {"bcdfghjklmn.com", {}},  // 11 characters
        {thirtyTwo + ".bcdfghjklmnp.com", {"tunnel", "dga"}},
    };
    for (const auto& [name, ids] : cases) EXPECT_EQ(signalIDs(name), ids) << name;
}

TEST(DNSQueryAnalyzer, SignalsCiteTheirFrameworkEntries) {
    const auto signals = DNSQueryAnalyzer::analyze("abcdefghijklmnopqrstuvwxyz012345.bcdfghjklmnp.com");
    ASSERT_EQ(signals.size(), 2u);
    EXPECT_EQ(signals[0].text, "Query name carries encoded data (possible DNS tunneling)");
    EXPECT_EQ(signals[0].refs, (std::vector<FrameworkRef>{FrameworkRef::attackDNS(), FrameworkRef::attackExfilC2()}));
    EXPECT_EQ(signals[1].text, "Domain name looks machine-generated (DGA)");
    EXPECT_EQ(signals[1].refs, (std::vector<FrameworkRef>{FrameworkRef::attackDGA()}));
}

TEST(DNSQueryAnalyzer, ReadsTheQuestionOfRealQueries) {
    EXPECT_EQ(DNSQueryAnalyzer::queryName(testing::fixtureBytes("dns/a-record.query.bin")), "host.example.test");
    const auto tunnel = DNSQueryAnalyzer::queryName(testing::fixtureBytes("dns/tunnel-udp.query.bin"));
    EXPECT_EQ(tunnel, "q8f3kz1x9vb2m7wq0p4ls6dj5hc8ty3na1e.t.example.test");
    EXPECT_EQ(signalIDs(*tunnel), IDs{"tunnel"});

    auto query = testing::fixtureBytes("dns/a-record.query.bin");
    EXPECT_FALSE(DNSQueryAnalyzer::queryName(std::span(query).first(11)).has_value());
    query[5] = 0;  // no question
    EXPECT_FALSE(DNSQueryAnalyzer::queryName(query).has_value());
    // A question written as a pointer back to a name is followed.
    std::vector<std::uint8_t> pointing = {0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0xC0, 14, 1, 'a', 0};
    EXPECT_FALSE(DNSQueryAnalyzer::queryName(pointing).has_value());  // forward: refused
}

TEST(DNSQueryAnalyzer, ReadsEveryQuestionOfATCPStream) {
    const auto stream = testing::fixtureBytes("dns/tunnel-tcp.query.bin");
    const std::vector<std::string> both = {"www.example.test", "q8f3kz1x9vb2m7wq0p4ls6dj5hc8ty3na1e.t.example.test"};
    EXPECT_EQ(DNSQueryAnalyzer::streamQueryNames(stream), both);
    // Read as one message, the length prefix shifts everything and no real name comes out.
    EXPECT_NE(DNSQueryAnalyzer::queryName(stream), both.front());
    // A chunk that ends inside the second message still gives its name once the name is there.
    const std::size_t secondStart = 2 + (std::size_t{stream[0]} << 8 | stream[1]);
    EXPECT_EQ(DNSQueryAnalyzer::streamQueryNames(std::span(stream).first(secondStart + 2 + 12 + 60)), both);
    EXPECT_EQ(DNSQueryAnalyzer::streamQueryNames(std::span(stream).first(secondStart + 2 + 12 + 10)),
              std::vector<std::string>{both.front()});
    EXPECT_EQ(DNSQueryAnalyzer::streamQueryNames(testing::fixtureBytes("dns/tcp-stream.query.bin")),
              (std::vector<std::string>{"host.example.test", "www.example.test", "big.example.test"}));
}

}  // namespace
}  // namespace tolva
