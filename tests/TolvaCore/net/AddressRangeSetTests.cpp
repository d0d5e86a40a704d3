/*
 * Checks membership at the edges of nested, adjacent and very wide ranges, and that IPv4 and IPv6
 * do not match each other.
 */
#include <gtest/gtest.h>

#include <vector>

#include "net/AddressRangeSet.h"

namespace tolva {
namespace {

TEST(AddressRangeSet, Edges) {
    // The /16 lies inside the /8 and the two /64 ranges touch, so overlap and adjacency are both
    // covered.
    const std::vector<CIDR> ranges = {*CIDR::parse("10.0.0.0/8"), *CIDR::parse("10.255.0.0/16"),
                                      *CIDR::parse("0.0.0.0/31"), *CIDR::parse("2001:db8::/64"),
                                      *CIDR::parse("2001:db8:0:1::/64")};
    const AddressRangeSet set(ranges);
    for (const char* inside :
         {"10.0.0.0", "10.255.255.255", "0.0.0.1", "2001:db8::ffff:ffff:ffff:ffff", "2001:db8:0:1:ffff::"}) {
        EXPECT_TRUE(set.contains(*IPAddress::parse(inside))) << inside;
    }
    for (const char* outside : {"11.0.0.0", "9.255.255.255", "0.0.0.2", "2001:db8:0:2::", "::a00:1"}) {
        EXPECT_FALSE(set.contains(*IPAddress::parse(outside))) << outside;
    }
    EXPECT_TRUE(AddressRangeSet(std::vector<CIDR>{*CIDR::parse("::/0")}).contains(*IPAddress::parse("ffff::1")));
    EXPECT_FALSE(AddressRangeSet(std::vector<CIDR>{*CIDR::parse("::/0")}).contains(*IPAddress::parse("1.2.3.4")));
}

}  // namespace
}  // namespace tolva
