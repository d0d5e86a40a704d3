#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "tracker/AgeOrder.h"

namespace tolva {
namespace {

struct Item {
    int number = 0;
    std::uint64_t ageMark = 0;
};

// Times that mostly grow, sometimes repeat and sometimes come late; removals of random items
// and of the oldest; enough of both that the ring grows and compacts many times. After every
// step the oldest must be that of a plain sorted reference (ties: the one entered first).
TEST(AgeOrder, KeepsTheOldestOfAnyMixOfEntriesRemovalsAndLateTimes) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        std::vector<Item> items(400);
        for (int i = 0; i < 400; ++i) items[static_cast<std::size_t>(i)].number = i;
        std::vector<bool> entered(items.size());
        std::multimap<double, int> reference;
        const auto forget = [&](int number) {
            for (auto it = reference.begin(); it != reference.end(); ++it) {
                if (it->second == number) {
                    reference.erase(it);
                    break;
                }
            }
            entered[static_cast<std::size_t>(number)] = false;
        };
        AgeOrder<Item> order;
        double now = 0;
        for (int step = 0; step < 20'000; ++step) {
            const auto number = static_cast<int>(random() % items.size());
            auto& item = items[static_cast<std::size_t>(number)];
            const auto roll = random() % 10;
            if (!entered[static_cast<std::size_t>(number)] && roll < 6) {
                now += static_cast<double>(random() % 3);  // equal times too
                const double at = roll == 0 ? now - static_cast<double>(random() % 50) : now;
                order.insert(item, at);
                reference.emplace(at, number);
                entered[static_cast<std::size_t>(number)] = true;
            } else if (entered[static_cast<std::size_t>(number)] && roll < 8) {
                order.remove(item);
                forget(number);
            } else if (!order.empty() && roll == 9) {
                forget(order.oldest()->number);
                order.removeOldest();
            }
            ASSERT_EQ(order.size(), reference.size());
            if (reference.empty()) {
                ASSERT_EQ(order.oldest(), nullptr);
                ASSERT_EQ(order.oldestTime(), AgeOrder<Item>::noTime);
            } else {
                ASSERT_EQ(order.oldestTime(), reference.begin()->first) << "seed " << seed << " step " << step;
                ASSERT_EQ(order.oldest()->number, reference.begin()->second) << "seed " << seed << " step " << step;
            }
        }
    }
}

}  // namespace
}  // namespace tolva
