#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/SnapshotCell.h"

namespace tolva {
namespace {

// A value that says which publication it was and counts how many of its kind are alive.
struct Published {
    Published(int publication, std::atomic<int>& counter) : number(publication), alive(counter) { ++alive; }
    ~Published() { --alive; }
    int number;
    std::atomic<int>& alive;
};

TEST(SnapshotCell, ReadersOnManyThreadsNeverGoBackAndOldValuesAreFreed) {
    std::atomic<int> alive = 0;
    constexpr int publications = 300;
    {
        SnapshotCell<Published> cell(std::make_shared<const Published>(0, alive));
        std::atomic<bool> done = false;
        std::atomic<int> wentBack = 0;
        std::vector<std::thread> readers;
        for (int t = 0; t < 6; ++t) {
            readers.emplace_back([&] {
                int last = 0;
                while (!done.load()) {
                    const auto value = cell.load();
                    if (value->number < last) ++wentBack;
                    last = value->number;
                }
            });
        }
        for (int number = 1; number <= publications; ++number) {
            cell.publish(std::make_shared<const Published>(number, alive));
            // Once published, every read gives it or a later one, here and on other threads.
            EXPECT_GE(cell.load()->number, number);
        }
        done = true;
        for (auto& reader : readers) reader.join();
        EXPECT_EQ(wentBack.load(), 0);
        EXPECT_EQ(cell.load()->number, publications);
        // Only the value in force is kept: no slot holds an old one.
        EXPECT_EQ(alive.load(), 1);
    }
    EXPECT_EQ(alive.load(), 0);
}

}  // namespace
}  // namespace tolva
