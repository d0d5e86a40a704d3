/*
 * Checks how a flow's host name, address, protocol and port are turned into a Category. Each test
 * builds a Categorizer from a different source: tables written in the test, no tables at all, a
 * file path, or the tables shipped with the module. The cases are then run through categorize(),
 * and the first two tests depend on which of several matching rows wins. The JSON decoding that
 * fills the tables is tested on its own, including what makes it refuse a file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "hosts/Categorizer.h"
#include "support/TestPaths.h"

namespace tolva {
namespace {

using Entry = Categorizer::RangeEntry;
using Ports = std::vector<std::uint16_t>;

// Members are ordered so that a case can stop early: {{"example.com"}} is a TCP flow with a name
// but no address or port.
struct Flow {
    std::optional<std::string_view> host;
    std::optional<std::string_view> ip;
    NetProto proto = NetProto::tcp;
    std::optional<std::uint16_t> port;
};

Category categorize(const Categorizer& categorizer, const Flow& flow) {
    return categorizer.category(flow.host, flow.ip, flow.proto, flow.port);
}

TEST(Categorizer, SuffixesMatchTheNameOrAnyNameBelowTheMostSpecificFirst) {
    const Categorizer categorizer(Categorizer::File{
        .suffixes = {{"example.com", Category::content},
                     {"Login.Example.COM.", Category::auth},
                     {"login.example.com", Category::telemetry},  // same suffix once normalised: the first wins
                     {"io", Category::app}},
        .ranges = std::vector<Entry>{{"10.0.0.0/8", std::nullopt, std::nullopt, Category::calls}},
    });
    // "sso.login.example.com" lies under two listed suffixes and takes the longer one, auth.
    // "notexample.com" shows that a match must begin at a label and not in the middle of one. An
    // empty host counts as having no name, so its address decides.
    const std::pair<Flow, Category> cases[] = {
        {{"A.B.Example.COM."}, Category::content},
        {{"example.com"}, Category::content},
        {{"sso.login.example.com"}, Category::auth},
        {{"notexample.com"}, Category::unknown},
        {{"anything.io"}, Category::app},
        {{"cdn.example.com", "10.1.2.3"}, Category::content},  // a name's suffix wins over its address
        {{"unlisted.org", "10.1.2.3"}, Category::calls},
        {{"", "10.1.2.3"}, Category::calls},
    };
    for (const auto& [flow, category] : cases)
        EXPECT_EQ(categorize(categorizer, flow), category) << flow.host.value_or("(none)");
}

TEST(Categorizer, RangesMatchInFileOrderByFamilyProtocolAndPorts) {
    // The first row that fits wins, so the order of this table is part of the test. A row whose
    // range does not parse is skipped without losing the rows after it.
    const Categorizer categorizer(Categorizer::File{
        .ranges =
            std::vector<Entry>{
                {"not a range", std::nullopt, std::nullopt, Category::telemetry},
                {"192.0.2.0/24", NetProto::udp, Ports{3000, 3999}, Category::calls},
                {"192.0.2.0/24", std::nullopt, Ports{443}, Category::content},         // one number: every port
                {"198.51.100.0/24", std::nullopt, Ports{9000, 8000}, Category::auth},  // high below low: no port
                {"198.51.100.0/24", std::nullopt, std::nullopt, Category::app},
                {"2001:db8::/32", NetProto::any, std::nullopt, Category::telemetry},
            },
    });
    const std::pair<Flow, Category> cases[] = {
        {{std::nullopt, "192.0.2.7", NetProto::udp, 3478}, Category::calls},
        {{std::nullopt, "192.0.2.7", NetProto::any, 3478}, Category::calls},
        {{std::nullopt, "192.0.2.7", NetProto::tcp, 3478}, Category::content},
        {{std::nullopt, "192.0.2.7", NetProto::udp, 4000}, Category::content},
        {{std::nullopt, "192.0.2.7", NetProto::udp, std::nullopt}, Category::calls},
        {{std::nullopt, "198.51.100.1", NetProto::tcp, 8500}, Category::app},
        {{std::nullopt, "198.51.100.1", NetProto::tcp, std::nullopt}, Category::auth},
        {{std::nullopt, "::ffff:192.0.2.9", NetProto::tcp, 80}, Category::content},
        {{std::nullopt, "2001:db8::1", NetProto::udp, 53}, Category::telemetry},
        {{std::nullopt, "203.0.113.1", NetProto::tcp, 443}, Category::unknown},
        {{std::nullopt, "not an address", NetProto::tcp, 443}, Category::unknown},
    };
    for (const auto& [flow, category] : cases)
        EXPECT_EQ(categorize(categorizer, flow), category) << *flow.ip << " " << flow.port.value_or(0);
}

TEST(Categorizer, HostWordsThenCallPortsDecideWhenNoTableDoes) {
    // With no tables, the words of the host name are tried, and then the port. Unlike in the range
    // table, a missing port does not match here, and neither does TCP; protocol any still does.
    // The host "2001:db8::ad5" is an address text, so "ad5" is not taken for a word and the UDP
    // port decides.
    const Categorizer empty;
    const std::pair<Flow, Category> cases[] = {
        {{"browser-intake-eu.service"}, Category::telemetry},
        {{"graphql.service"}, Category::app},              // begins with "graph", five characters
        {{"cdn-telemetry.service"}, Category::telemetry},  // telemetry is tried before content
        {{"telemetryv2.example"}, Category::telemetry},
        {{"logger.example"}, Category::unknown},  // "log" is too short to match as a beginning
        {{"LOGIN.Example."}, Category::auth},
        {{"img.example"}, Category::content},
        {{"stun.example"}, Category::calls},
        {{"api.example"}, Category::app},
        {{"10.0.0.1", "10.0.0.1"}, Category::unknown},  // an address text has no words
        {{"2001:db8::ad5", std::nullopt, NetProto::udp, 3478}, Category::calls},
        {{std::nullopt, "192.0.2.1", NetProto::udp, 3478}, Category::calls},
        {{std::nullopt, "192.0.2.1", NetProto::any, 19309}, Category::calls},
        {{std::nullopt, "192.0.2.1", NetProto::tcp, 3478}, Category::unknown},
        {{std::nullopt, "192.0.2.1", NetProto::udp, 3498}, Category::unknown},
        {{std::nullopt, "192.0.2.1", NetProto::udp, std::nullopt}, Category::unknown},
        {{}, Category::unknown},
    };
    for (const auto& [flow, category] : cases)
        EXPECT_EQ(categorize(empty, flow), category) << flow.host.value_or("(none)") << " " << flow.port.value_or(0);
}

TEST(Categorizer, AFileThatDoesNotDecodeGivesNoTables) {
    // One bad part refuses the whole file: no suffixes, an unknown category, a list where an
    // object is needed, a port above the 16-bit limit of 65,535, or a range without a category. A
    // range text that does not parse is milder and costs just its own row.
    const char* refused[] = {
        R"({"ranges":[]})",
        R"({"suffixes":{"a.com":"ads"}})",
        R"({"suffixes":[]})",
        R"({"suffixes":{},"ranges":[{"cidr":"10.0.0.0/8","ports":[70000,70001],"category":"app"}]})",
        R"({"suffixes":{},"ranges":[{"cidr":"10.0.0.0/8"}]})",
    };
    for (const char* json : refused) EXPECT_FALSE(JSON::decode<Categorizer::File>(JSON::bytesOf(json))) << json;

    // Unknown keys are ignored and ranges may be left out. The suffixes must keep the order of the
    // file, "b.com" before "a.com", because the first of two equal suffixes wins.
    const auto minimal =
        JSON::decode<Categorizer::File>(JSON::bytesOf(R"({"suffixes":{"b.com":"auth","a.com":"app"},"x":1})"));
    ASSERT_TRUE(minimal);
    EXPECT_EQ(minimal->suffixes,
              (std::vector<std::pair<std::string, Category>>{{"b.com", Category::auth}, {"a.com", Category::app}}));
    EXPECT_FALSE(minimal->ranges);

    // Loading a file that does not exist still gives a usable Categorizer, one that behaves as if
    // it had no tables.
    const auto missing = Categorizer::load(std::filesystem::path(TOLVA_TEST_FIXTURES) / "no-such-file.json");
    EXPECT_EQ(missing.category("example.com", "17.1.1.1", NetProto::tcp, 443), Category::unknown);
}

TEST(Categorizer, TheShippedTablesLoadFromTheModuleResources) {
    const auto& shared = Categorizer::shared();
    const std::pair<Flow, Category> cases[] = {
        {{"www.google-analytics.com"}, Category::telemetry},
        {{"login.microsoftonline.com"}, Category::auth},
        {{"i.ytimg.com"}, Category::content},
        {{"us02web.zoom.us"}, Category::calls},
        {{"api.github.com"}, Category::app},
        {{std::nullopt, "170.114.4.20", NetProto::udp, 8801}, Category::calls},
        {{std::nullopt, "17.253.144.10", NetProto::tcp, 443}, Category::app},
    };
    for (const auto& [flow, category] : cases)
        EXPECT_EQ(categorize(shared, flow), category) << flow.host.value_or(flow.ip.value_or(""));

    // No row of the shipped file is dropped: every range parses.
    std::ifstream stream(std::filesystem::path(TOLVA_TEST_RESOURCES) / "TolvaCore" / "categories.json");
    // The extra parentheses around the first argument keep this from being read as the declaration
    // of a function named text.
    const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    const auto file = JSON::decode<Categorizer::File>(JSON::bytesOf(text));
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->suffixes.empty());
    // Building a Categorizer skips a bad range silently, so a typing error in the shipped file
    // would otherwise go unnoticed. A file without ranges passes, as the loop then has nothing to
    // visit.
    for (const auto& entry : file->ranges.value_or(std::vector<Entry>{}))
        EXPECT_TRUE(CIDR::parse(entry.cidr)) << entry.cidr;
}

}  // namespace
}  // namespace tolva
