/*
 * Checks the engine's lookup structures against slow, plain answers worked out beside them. Random
 * ranges go at once into an address set, a table of positions and a rule index, and a linear scan
 * with CIDR::contains says what each should report. The two name structures are compared with
 * linear searches and stepped loops over the same input. The tests share no state: where one needs
 * random input it seeds its own generator, so results do not depend on test order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/EntriesByName.h"
#include "engine/NameIndex.h"
#include "engine/RuleIndexes.h"
#include "net/AddressRangeSet.h"
#include "net/AddressRangeTable.h"

namespace tolva {
namespace {

// All sixteen bytes are drawn for either family, and an IPv4 address takes the first four. Each
// drawn byte is 0, 64, 128 or 192, so two IPv4 addresses agree in their first byte about one time
// in four.
IPAddress randomAddress(std::mt19937& random, bool v6) {
    std::array<std::uint8_t, 16> bytes{};
    // Few distinct values per byte, so that ranges and addresses overlap often.
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 3)(random) * 64);
    if (!v6) return IPAddress::v4({bytes[0], bytes[1], bytes[2], bytes[3]});
    bytes[0] = 0x20;  // never an IPv4-mapped address
    return IPAddress::v6(bytes);
}

TEST(EngineLookups, RangeSetAndRangeIndexAgreeWithContainment) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<CIDR> ranges;
        std::vector<RulesByRange::Range> indexed;
        // May be zero, so the empty set, table and index are covered too.
        const int count = std::uniform_int_distribution<int>(0, 12)(random);
        for (int i = 0; i < count; ++i) {
            const bool v6 = random() % 2;
            const int width = v6 ? 128 : 32;
            // Both ends are included: prefix 0 holds a whole address family, the full width a
            // single address.
            const int prefix = std::uniform_int_distribution<int>(0, width)(random);
            // The random address has bits set beyond the prefix, so it is masked down to a network
            // address first.
            ranges.push_back(CIDR{CIDR::maskNetwork(randomAddress(random, v6), prefix), prefix});
            indexed.push_back({ranges.back(), ScreenedRule{.position = static_cast<std::uint32_t>(i)}});
        }
        const AddressRangeSet set(ranges);
        const AddressRangeTable table(ranges);
        const RulesByRange index(indexed);
        for (int i = 0; i < 50; ++i) {
            const IPAddress address = randomAddress(random, random() % 2);
            // Ascending, because r counts up. The results below are sorted before they are
            // compared, so the order in which ranges are visited does not matter.
            std::vector<std::uint32_t> expected;
            for (std::uint32_t r = 0; r < ranges.size(); ++r) {
                if (ranges[r].contains(address)) expected.push_back(r);
            }
            ASSERT_EQ(set.contains(address), !expected.empty()) << address.description();
            std::vector<std::uint32_t> held;
            table.forEachHolding(address,
                                 [&](std::size_t position) { held.push_back(static_cast<std::uint32_t>(position)); });
            std::ranges::sort(held);
            ASSERT_EQ(held, expected) << address.description();
            // Each run is ascending; together they are the holding ranges.
            std::vector<std::uint32_t> found;
            // A fatal assertion inside a lambda leaves only the lambda: an unsorted run is
            // recorded as a failure, but the collection goes on.
            index.collect(address, [&](std::span<const ScreenedRule> run) {
                ASSERT_TRUE(std::ranges::is_sorted(run, {}, &ScreenedRule::position));
                for (const auto& rule : run) found.push_back(rule.position);
            });
            std::ranges::sort(found);
            ASSERT_EQ(found, expected) << address.description();
        }
    }
}

TEST(EngineLookups, NameIndexNumbersExactlyItsNames) {
    std::mt19937 random(11);
    std::vector<std::string> names;
    // 5,000 draws from 3,000 possible names give at least 2,000 repeats, which must not receive
    // numbers of their own.
    for (int i = 0; i < 5'000; ++i) names.push_back("n" + std::to_string(random() % 3'000) + ".example");
    names.push_back("");
    const NameIndex index(names);
    std::vector<std::string> distinct;
    for (const auto& name : names) {
        if (std::ranges::find(distinct, name) == distinct.end()) distinct.push_back(name);
    }
    ASSERT_EQ(index.size(), distinct.size());
    // Numbered in the order of first sight, found with or without a hash worked out elsewhere.
    for (std::uint32_t number = 0; number < distinct.size(); ++number) {
        ASSERT_EQ(index.find(distinct[number]), number);
        // The hash handed in has to be fnv1a64 of the very same text.
        ASSERT_EQ(index.find(distinct[number], fnv1a64(distinct[number])), number);
        ASSERT_EQ(index.name(number), distinct[number]);
    }
    // The remainder above is at most 2,999, so none of these names was ever added.
    for (int i = 3'000; i < 4'000; ++i) EXPECT_FALSE(index.contains("n" + std::to_string(i) + ".example"));
    // Lookup is by exact text: the final dot is not stripped, so this fails whether or not
    // n1.example was drawn.
    EXPECT_FALSE(index.contains("n1.example."));
    EXPECT_EQ(index.find("n1.example."), NameIndex::none);
    EXPECT_FALSE(NameIndex().contains(""));
    EXPECT_TRUE(NameIndex().isEmpty());
}

TEST(EngineLookups, EntriesKeepTheirOrderUnderEachName) {
    std::vector<int> entries;
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        entries.push_back(i);
        names.push_back("name" + std::to_string(i % 7));
    }
    // The two vectors run in parallel: entries[i] is filed under names[i].
    const EntriesByName<int> index(entries, names);
    EXPECT_EQ(index.size(), 7u);
    EXPECT_EQ(index.entries().size(), 300u);
    for (int name = 0; name < 7; ++name) {
        const auto found = index.find("name" + std::to_string(name));
        std::vector<int> expected;
        // Name 3, for example, holds 3, 10, 17 and so on, in input order.
        for (int i = name; i < 300; i += 7) expected.push_back(i);
        EXPECT_EQ(std::vector<int>(found.begin(), found.end()), expected);
    }
    EXPECT_TRUE(index.find("name7").empty());
    EXPECT_TRUE(EntriesByName<int>().find("").empty());
}

}  // namespace
}  // namespace tolva
