/*
 * Checks two ways of judging a remote address: by the name of the network's owner and by
 * membership in a list of IPv4 ranges. classifyNetwork turns the owner and a Tor flag into a
 * NetworkKind. IPv4Set::parse reads a netset text into sorted, merged ranges, which contains then
 * searches. The merging must hold up to the last address, or lookups go wrong.
 */
#include <gtest/gtest.h>

#include "json/JSON.h"
#include "risk/IPv4Set.h"
#include "risk/NetworkKind.h"

namespace tolva {
namespace {

TEST(NetworkKind, OwnerNamesClassifyByTheFirstMatchingList) {
    const std::optional<std::string> none;
    // The Tor flag overrides the owner, even a known host or a missing name. Otherwise names are
    // matched without regard to case and anywhere inside a word, so the order of the lists decides
    // when several fit. A missing or empty owner is unknown.
    const std::tuple<std::optional<std::string>, bool, NetworkKind> cases[] = {
        {"Hetzner Online GmbH", false, NetworkKind::hosting},
        {"AMAZON-02", false, NetworkKind::cloud},
        {"Comcast Cable Communications, LLC", false, NetworkKind::isp},
        {"Example Mobile Networks", false, NetworkKind::isp},
        {"Acme Research", false, NetworkKind::unknown},
        {none, true, NetworkKind::tor},
        {"Hetzner Online GmbH", true, NetworkKind::tor},
        {none, false, NetworkKind::unknown},
        {"", false, NetworkKind::unknown},
        {"Akamai Connected Cloud", false, NetworkKind::cdn},  // the CDN list comes first
        {"CLOUDFLARENET", false, NetworkKind::cloud},
        {"M247 Europe SRL", false, NetworkKind::vpnProxy},
        {"Proton AG", false, NetworkKind::vpnProxy},
        {"British Telecommunications PLC", false, NetworkKind::isp},  // "telecom" inside a longer word
        {"BT Public Internet Service", false, NetworkKind::isp},
        {"DEUTSCHE TELEKOM AG", false, NetworkKind::isp},
        {"Ümit Hosting Ltd", false, NetworkKind::hosting},
    };
    for (const auto& [owner, tor, expected] : cases) {
        EXPECT_EQ(classifyNetwork(owner, tor), expected) << owner.value_or("(none)");
    }
}

TEST(NetworkKind, TitlesAndJSONUseTheRawValues) {
    EXPECT_EQ(title(NetworkKind::vpnProxy), "VPN / proxy provider");
    EXPECT_EQ(JSON::textOf(JSON::encode(NetworkKind::vpnProxy)), "\"vpnProxy\"");
    EXPECT_EQ(JSON::decode<NetworkKind>(JSON::bytesOf("\"tor\"")), NetworkKind::tor);
    // The raw value is matched with its case, unlike the owner names above.
    EXPECT_FALSE(JSON::decode<NetworkKind>(JSON::bytesOf("\"Tor\"")));
}

TEST(IPv4Set, ParsesDottedQuadsStrictly) {
    // Leading zeros are allowed up to three digits and read as decimal: 010 is ten (0x0A), not
    // octal eight. The first part goes into the highest byte, which makes numeric order the same
    // as address order.
    EXPECT_EQ(IPv4Set::parseIPv4("192.168.001.010"), 0xC0A8010Au);
    EXPECT_EQ(IPv4Set::parseIPv4("0.0.0.0"), 0u);
    EXPECT_EQ(IPv4Set::parseIPv4("255.255.255.255"), 0xFFFFFFFFu);
    for (const char* text : {"1.2.3.256", "1.2.3", "1.2.3.4.5", "1.2.3.0004", " 1.2.3.4", "1.2.3.4 ", "1..3.4", "",
                             "1.2.3.-4", "1.2.3.4/8"}) {
        EXPECT_FALSE(IPv4Set::parseIPv4(text)) << text;
    }
}

// The first and the last addresses of the set's merged ranges, ascending.
std::vector<std::uint32_t> starts(const IPv4Set& set) {
    std::vector<std::uint32_t> numbers;
    for (const auto& range : set.ranges.ipv4Intervals()) numbers.push_back(range.first);
    return numbers;
}
std::vector<std::uint32_t> ends(const IPv4Set& set) {
    std::vector<std::uint32_t> numbers;
    for (const auto& range : set.ranges.ipv4Intervals()) numbers.push_back(range.last);
    return numbers;
}

TEST(IPv4Set, NetsetLinesBecomeMergedRanges) {
    const auto set = IPv4Set::parse(
        "# FireHOL open proxies\n"
        "10.0.0.0/8\n"
        "1.2.3.128/25\n"
        "1.2.3.0/25\r\n"
        "1.2.4.0/24\n"  // adjacent: joins the range before it
        "1.2.3.4/33\n"  // prefix too long: dropped
        "5.6.7.8 some comment\n"
        " 9.9.9.9\n"     // does not begin with a digit
        "7.7.7.7/abc\n"  // not a number: one address
        "8.8.8.8/8/9\n"  // three pieces: one address
        "6.6.6.6/+24\n");
    EXPECT_EQ(starts(set),
              (std::vector<std::uint32_t>{0x01020300, 0x05060708, 0x06060600, 0x07070707, 0x08080808, 0x0A000000}));
    EXPECT_EQ(ends(set),
              (std::vector<std::uint32_t>{0x010204FF, 0x05060708, 0x060606FF, 0x07070707, 0x08080808, 0x0AFFFFFF}));

    EXPECT_TRUE(set.contains("10.255.255.255"));
    EXPECT_FALSE(set.contains("11.0.0.0"));
    EXPECT_TRUE(set.contains("1.2.4.77"));
    EXPECT_FALSE(set.contains("1.2.5.0"));
    EXPECT_FALSE(set.contains("9.9.9.9"));
    // Text that is not an address counts as not listed, as does any address in an empty set.
    EXPECT_FALSE(set.contains("example"));
    EXPECT_FALSE(IPv4Set().contains("1.2.3.4"));

    const auto everything = IPv4Set::parse("0.0.0.0/0\n4.4.4.4\n");
    EXPECT_TRUE(everything.contains("0.0.0.0"));
    EXPECT_TRUE(everything.contains("255.255.255.255"));
    EXPECT_EQ(starts(everything), std::vector<std::uint32_t>{0});  // what the whole range holds merges into it
}

// Ranges inside one that reaches the last address were once kept apart, and the binary search
// then stepped past the whole range: 5.5.5.5 read as not listed.
TEST(IPv4Set, RangesInsideOneReachingTheLastAddressStillHoldEverything) {
    const auto set = IPv4Set::parse("0.0.0.0/0\n4.4.4.4\n6.6.6.6\n200.0.0.0/8\n");
    for (const char* address : {"5.5.5.5", "0.0.0.0", "6.6.6.7", "255.255.255.255"})
        EXPECT_TRUE(set.contains(address)) << address;
    const auto top = IPv4Set::parse("255.0.0.0/8\n255.1.2.3\n255.9.9.9\n");
    EXPECT_TRUE(top.contains("255.5.5.5"));
    EXPECT_EQ(starts(top), std::vector<std::uint32_t>{0xFF000000});
}

}  // namespace
}  // namespace tolva
