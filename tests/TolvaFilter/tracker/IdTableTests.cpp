#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

#include "tracker/IdTable.h"

namespace tolva {
namespace {

// Ids whose hash is `high` itself: with the low half zero, the hash is the high half.
UUID idWithHash(std::uint64_t high) {
    UUID::Bytes bytes{};
    for (int i = 0; i < 8; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(high >> (56 - 8 * i));
    return UUID(bytes);
}

// Ids that crowd onto three home slots, one of them the table's last, so that runs are long and
// wrap around the end; entries and removals in a random mix, through several growths. After
// every step the table must hold exactly what a plain map holds.
TEST(IdTable, FindsExactlyWhatARunOfEntriesAndRemovalsLeftThroughCollisionsAndWrapping) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        std::vector<UUID> ids;
        const std::uint64_t homes[] = {0, 1, 1023};
        for (std::uint64_t n = 0; n < 60; ++n) ids.push_back(idWithHash(n * 1024 + homes[n % 3]));
        IdTable<int> table;
        std::map<UUID, int> reference;
        for (int step = 0; step < 5'000; ++step) {
            const UUID& id = ids[random() % ids.size()];
            if (reference.contains(id)) {
                if (random() % 2 == 0) {
                    const auto taken = table.extract(id);
                    ASSERT_TRUE(taken) << "seed " << seed << " step " << step;
                    EXPECT_EQ(*taken, reference[id]);
                    reference.erase(id);
                }
            } else if (random() % 3 != 0) {
                table.insert(id, std::make_unique<int>(step));
                reference[id] = step;
            } else {
                EXPECT_FALSE(table.extract(id));
            }
            ASSERT_EQ(table.size(), reference.size());
            for (const UUID& each : ids) {
                const int* found = table.find(each);
                const auto expected = reference.find(each);
                ASSERT_EQ(found != nullptr, expected != reference.end()) << "seed " << seed << " step " << step;
                if (found) {
                    ASSERT_EQ(*found, expected->second);
                }
            }
        }
        int visited = 0;
        table.forEach([&](const int&) { ++visited; });
        EXPECT_EQ(visited, static_cast<int>(reference.size()));
    }
}

}  // namespace
}  // namespace tolva
