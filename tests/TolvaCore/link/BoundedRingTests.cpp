#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/BoundedRing.h"

namespace tolva {
namespace {

std::vector<std::string> drained(BoundedRing<std::string>& ring) {
    std::vector<std::string> values;
    ring.drain([&](std::string& value) { values.push_back(std::move(value)); });
    return values;
}

TEST(BoundedRing, KeepsTheNewestInOrderAcrossGrowingWrappingAndDraining) {
    BoundedRing<std::string> ring(40);
    // Grows past its first storage, then wraps: the newest 40 of 100 remain, oldest first.
    for (int i = 0; i < 100; ++i) ring.push(std::to_string(i));
    auto values = drained(ring);
    ASSERT_EQ(values.size(), 40u);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(values[static_cast<std::size_t>(i)], std::to_string(60 + i));
    EXPECT_EQ(ring.size(), 0u);

    // Drained, it starts over in the storage it has.
    for (int i = 0; i < 5; ++i) ring.push("again " + std::to_string(i));
    values = drained(ring);
    EXPECT_EQ(values, (std::vector<std::string>{"again 0", "again 1", "again 2", "again 3", "again 4"}));

    // A swap moves contents and limit alike.
    BoundedRing<std::string> small(2);
    for (const char* value : {"a", "b", "c"}) small.push(value);
    ring.swap(small);
    EXPECT_EQ(drained(ring), (std::vector<std::string>{"b", "c"}));
    for (const char* value : {"x", "y", "z"}) ring.push(value);
    EXPECT_EQ(drained(ring), (std::vector<std::string>{"y", "z"}));
}

}  // namespace
}  // namespace tolva
