/*
 * Checks parsing, printing, comparison and hashing of IP addresses and CIDR ranges, and the
 * reading of text lists of both. Table tests compare canonical text, so valid and refused inputs
 * can share one table. Two tests use an outside reference instead: inet_pton for random dotted
 * quads, and a corpus file read from the fixtures folder. Throughout, an IPv4-mapped IPv6 address
 * counts as the IPv4 address it holds.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <random>
#include <sstream>

#include "foundation/Text.h"
#include "net/CIDR.h"
#include "net/IPAddress.h"
#include "net/IPList.h"
#include "support/TestPaths.h"

namespace tolva {
namespace {

// A refused parse becomes "-", which is no address or range, so a table row can expect failure.
std::string describe(const std::optional<IPAddress>& address) { return address ? address->description() : "-"; }
std::string describe(const std::optional<CIDR>& range) { return range ? range->description() : "-"; }

TEST(IPAddress, ParsesAndPrintsTheTableOfCases) {
    // Brackets, a zone such as %en0 and outer blanks are dropped, even a no-break space, but a
    // line break is refused. Of two equally long zero runs the first is shortened, so
    // 2001:db8:0:0:1:0:0:1 prints as 2001:db8::1:0:0:1. A single zero group stays written out.
    const std::pair<const char*, const char*> cases[] = {
        {"[fe80::1%en0]", "fe80::1"},
        {"::ffff:127.0.0.1", "127.0.0.1"},
        {" \t10.0.0.1\u00A0", "10.0.0.1"},
        {"2001:DB8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},
        {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"},
        {"::", "::"},
        {"10.0.0.1\n", "-"},
        {"abc", "-"},
        {"1.2.3", "-"},
        {"example.com", "-"},
        {"", "-"},
        {"[]", "-"},
        {"%en0", "-"},
        {"1.2.3.4/8", "-"},
    };
    for (const auto& [text, canonical] : cases) EXPECT_EQ(describe(IPAddress::parse(text)), canonical) << text;
    EXPECT_EQ(IPAddress::parse("::ffff:10.1.2.3")->family(), IPAddress::Family::v4);
    EXPECT_EQ(IPAddress::parse("fe80::1")->bitWidth(), 128);
}

// Dotted quads are read without the C library; parts that are empty, too large or have leading
// zeros, and too few or too many parts, must be refused exactly as inet_pton refuses them.
TEST(IPAddress, ReadsDottedQuadsAsInetPtonDoes) {
    // The parts sit around the limits of an octet: empty, leading zeros, 255 against 256, and a
    // letter.
    const std::array<const char*, 14> parts = {"",    "0",  "00",  "01",  "1",   "9",    "10",
                                               "099", "99", "100", "255", "256", "1000", "x"};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int n = 0; n < 5'000; ++n) {
        std::string text;
        // Three to five parts, so counts on both sides of the required four are tried.
        const int count = 3 + static_cast<int>(random() % 3);
        for (int i = 0; i < count; ++i) text += (i ? "." : "") + std::string(parts[random() % parts.size()]);
        std::array<std::uint8_t, 4> bytes{};
        // inet_pton returns 1 on success and 0 for text it refuses. The bytes are meaningful only
        // on success, in the order they are written.
        const bool valid = inet_pton(AF_INET, text.c_str(), bytes.data()) == 1;
        const auto parsed = IPAddress::parse(text);
        ASSERT_EQ(parsed.has_value(), valid) << text;
        if (valid) {
            EXPECT_EQ(*parsed, IPAddress::v4(bytes)) << text;
        }
    }
}

TEST(IPAddress, PrivateRangesStopAtTheirEdges) {
    const std::pair<const char*, bool> cases[] = {
        {"100.127.255.255", true},
        {"100.128.0.1", false},
        {"100.63.255.255", false},
        {"172.31.0.1", true},
        {"172.32.0.1", false},
        {"192.168.9.9", true},
        {"192.169.0.1", false},
        {"0.1.2.3", true},
        {"169.254.1.1", true},
        {"8.8.8.8", false},
        {"febf::1", true},
        {"fec0::1", false},
        {"fe80::1", true},
        {"::", true},
        {"::1", true},
        {"::2", false},
        {"fc00::1", true},
        {"fdff::1", true},
        {"fe00::1", false},
        {"::ffff:10.1.2.3", true},
    };
    for (const auto& [text, isPrivate] : cases) EXPECT_EQ(IPAddress::parse(text)->isPrivate(), isPrivate) << text;
}

TEST(CIDR, ParsesRangesAndClearsHostBits) {
    // For a mapped address the prefix loses the 96 bits in front of the IPv4 part: /120 becomes
    // /24 and /104 becomes /8. A prefix of 95 would reach outside the mapped block and is refused.
    // 0:0:0:0:1:ffff:102:304 is not mapped, because its fifth group is 1, so it stays IPv6.
    // Without a slash the range is the single address.
    const std::pair<const char*, const char*> cases[] = {
        {"10.1.2.3/24", "10.1.2.0/24"},
        {"10.0.0.5", "10.0.0.5/32"},
        {"10.0.0.0 /8", "10.0.0.0/8"},
        {"::ffff:1.2.3.0/120", "1.2.3.0/24"},
        {"::ffff:10.0.0.0/104", "10.0.0.0/8"},
        {"::ffff:1.2.3.4/128", "1.2.3.4/32"},
        {"2001:db8::ff/0", "::/0"},
        {"0:0:0:0:1:ffff:102:304/72", "::/72"},
        {"::ffff:1.2.3.0/95", "-"},
        {"::ffff:1.2.3.0/129", "-"},
        {"10.0.0.0/ 8", "-"},
        {"1.2.3.4/33", "-"},
        {"1.2.3.4/", "-"},
        {"1.2.3.4/+8", "-"},
        {"1.2.3.4/8/8", "-"},
        {"1.2.3.4/99999999999999999999", "-"},
        {"example.com", "-"},
        {"fe80::/129", "-"},
    };
    for (const auto& [text, range] : cases) EXPECT_EQ(describe(CIDR::parse(text)), range) << text;
}

TEST(CIDR, ContainsOnlyAddressesOfItsFamily) {
    const auto range = *CIDR::parse("10.0.0.0/8");
    EXPECT_TRUE(range.contains(*IPAddress::parse("::ffff:10.9.8.7")));
    EXPECT_FALSE(range.contains(*IPAddress::parse("::a09:807")));
    EXPECT_FALSE(range.contains(*IPAddress::parse("11.0.0.0")));
    EXPECT_TRUE(CIDR::parse("0.0.0.0/0")->contains(*IPAddress::parse("255.255.255.255")));
    EXPECT_FALSE(CIDR::parse("::/0")->contains(*IPAddress::parse("1.2.3.4")));
}

TEST(IPList, AcceptsCanonicalEntriesAndReportsTheRest) {
    // U+2028 ends a line too, so "bad" stands alone and the comment after it adds no entry.
    const auto parsed = IPList::parse("10.0.0.1 # office\n\n192.168.1.7/16\r\nbad\u2028# only a comment");
    EXPECT_EQ(parsed.accepted, (std::vector<std::string>{"10.0.0.1", "192.168.0.0/16"}));
    EXPECT_EQ(parsed.rejected, (std::vector<std::string>{"bad"}));

    const auto separators = IPList::parse("1.1.1.1\v2.2.2.2\f3.3.3.3\r4.4.4.4\u00855.5.5.5\u20296.6.6.6\n1.1.1.1");
    EXPECT_EQ(separators.accepted.size(), 7u);
    EXPECT_TRUE(IPList::parse("").accepted.empty());

    // A prefix as wide as the address is dropped, so a single host has one spelling.
    EXPECT_EQ(IPList::canonicalEntry(" 10.0.0.5/32 "), "10.0.0.5");
    EXPECT_EQ(IPList::canonicalEntry("10.0.0.5/24"), "10.0.0.0/24");
    EXPECT_EQ(IPList::canonicalEntry("2001:db8::1/128"), "2001:db8::1");
    EXPECT_EQ(IPList::canonicalEntry("10.0.0.5/"), std::nullopt);
}

// Compares with what Python's ipaddress module made of a generated corpus
// (tests/tools/make_ip_corpus.py).
TEST(IPAddress, AgreesWithAnIndependentImplementationOnAGeneratedCorpus) {
    std::ifstream corpus(std::string(TOLVA_TEST_FIXTURES) + "/net/ip-corpus.tsv");
    ASSERT_TRUE(corpus) << "missing corpus";
    std::string line;
    int checked = 0;
    while (std::getline(corpus, line)) {
        // Empty fields are kept so that columns hold their positions. An "addr" row has the input,
        // its printed form and a private flag; a "cidr" row has the input and its printed form;
        // other rows have a range, an address and "1" if the range contains it.
        const auto fields = text::splitKeepingEmpty(line, '\t');
        ASSERT_GE(fields.size(), 3u) << line;
        if (fields[0] == "addr") {
            const auto address = IPAddress::parse(fields[1]);
            EXPECT_EQ(describe(address), fields[2]) << line;
            if (address) {
                EXPECT_EQ(address->isPrivate(), fields[3] == "1") << line;
            }
        } else if (fields[0] == "cidr") {
            EXPECT_EQ(describe(CIDR::parse(fields[1])), fields[2]) << line;
        } else {
            const auto range = CIDR::parse(fields[1]);
            const auto address = IPAddress::parse(fields[2]);
            ASSERT_TRUE(range && address) << line;
            EXPECT_EQ(range->contains(*address), fields[3] == "1") << line;
        }
        ++checked;
    }
    // Without a floor, an empty or cut-off corpus would pass with few or no checks.
    EXPECT_GT(checked, 4000);
}

TEST(IPAddress, EqualValuesHashAlike) {
    // Equal values must hash alike, or an unordered container could hold one address twice.
    EXPECT_EQ(IPAddress::parse("::ffff:1.2.3.4"), IPAddress::parse("1.2.3.4"));
    EXPECT_EQ(std::hash<IPAddress>{}(*IPAddress::parse("::ffff:1.2.3.4")),
              std::hash<IPAddress>{}(*IPAddress::parse("1.2.3.4")));
    EXPECT_NE(IPAddress::parse("::1.2.3.4"), IPAddress::parse("1.2.3.4"));
    EXPECT_EQ(CIDR::parse("10.1.2.3/8"), CIDR::parse("10.0.0.0/8"));
}

}  // namespace
}  // namespace tolva
