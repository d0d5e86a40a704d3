/*
 * Checks how single traffic records are summed up for one destination. Hosts are first reduced to
 * a subject key, so that subdomains of one site count together, and collect then merges the
 * records whose key equals that of the subject. No matching record gives no result, not a result
 * of zeros.
 */
#include "knowledge/ObservedTraffic.h"

#include <gtest/gtest.h>

#include <limits>

namespace tolva {
namespace {

// Builds one record; the byte counts go in as sent, then received, and the time is in seconds
// since 1970.
ObservedTraffic::Item item(std::string host, std::string app, std::uint64_t out, std::uint64_t in, double seen,
                           std::vector<std::string> findings = {}) {
    return {std::move(host), std::move(app), out, in, Date{seen}, std::move(findings)};
}

TEST(ObservedTraffic, SubjectKeys) {
    EXPECT_EQ(ObservedTraffic::subjectKey("a.b.Example.COM."), "example.com");
    // co.uk is a public suffix, so the key keeps three labels here instead of two.
    EXPECT_EQ(ObservedTraffic::subjectKey("x.news.bbc.co.uk"), "bbc.co.uk");
    EXPECT_EQ(ObservedTraffic::subjectKey("eu.browser-intake-datadoghq.com"), "browser-intake-datadoghq.com");
    EXPECT_EQ(ObservedTraffic::subjectKey("o1.ingest.sentry.io"), "sentry.io");
    // Addresses are kept whole, since cutting them at dots would merge unrelated machines; IPv6 is
    // only lower-cased.
    EXPECT_EQ(ObservedTraffic::subjectKey("10.1.2.3"), "10.1.2.3");
    EXPECT_EQ(ObservedTraffic::subjectKey("2001:DB8::1"), "2001:db8::1");
}

TEST(ObservedTraffic, CollectsTheItemsOfTheSubjectsDestination) {
    const std::vector<ObservedTraffic::Item> items{item("a.example.com", "A", 10, 1, 300, {"a", "b"}),
                                                   item("other.org", "A", 99, 99, 1),
                                                   item("b.example.com", "A", 5, 2, 200, {"b", "c"}),
                                                   item("example.com", "B", 1, 1, 250), item("10.0.0.1", "C", 7, 7, 5)};
    // Three records match: 10+5+1 bytes out, 1+2+1 in, two different apps, the earliest time of
    // 300, 200 and 250, and the findings joined without the second "b".
    const ObservedTraffic expected{16, 4, 2, Date{200}, {"a", "b", "c"}};
    EXPECT_EQ(ObservedTraffic::collect(items, "example.com"), expected);
    EXPECT_EQ(ObservedTraffic::collect(items, "C.EXAMPLE.COM."), expected);
    EXPECT_EQ(ObservedTraffic::collect(items, "10.0.0.1")->bytesOut, 7U);
    EXPECT_EQ(ObservedTraffic::collect(items, "nothing.net"), std::nullopt);
    EXPECT_EQ(ObservedTraffic::collect({}, "example.com"), std::nullopt);
}

TEST(ObservedTraffic, KeepsFiveFindingsAndSaturatesBytes) {
    const auto max = std::numeric_limits<std::uint64_t>::max();
    const auto five = ObservedTraffic::collect({item("x.test", "A", 1, 0, 0, {"1", "2", "3", "4", "5"})}, "x.test");
    EXPECT_EQ(five->findings.size(), 5U);
    const auto seven = ObservedTraffic::collect(
        {item("x.test", "A", max, max, 0, {"1", "2", "3", "4"}), item("y.x.test", "A", 2, 2, 0, {"4", "5", "6", "7"})},
        "x.test");
    // The repeated "4" takes no place, "5" fills the last one, and "6" and "7" are dropped.
    EXPECT_EQ(seven->findings, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // Adding 2 to the maximum would wrap round to 1, so the sum stays at the maximum instead.
    EXPECT_EQ(seven->bytesOut, max);
    EXPECT_EQ(seven->bytesIn, max);
    EXPECT_EQ(seven->apps, 1);
}

}  // namespace
}  // namespace tolva
