#include <gtest/gtest.h>

#include <deque>
#include <utility>

#include "connections/Heartbeat.h"

namespace sentora {
namespace {

// Against a plain minute of sixty slots, through bursts, gaps longer than the window and steady
// traffic: every slot reads the same after every second.
TEST(Heartbeat, ReadsLikeAFullMinuteOfSlots) {
    Heartbeat beat;
    std::deque<std::pair<std::uint64_t, std::uint16_t>> minute(Heartbeat::seconds);
    const auto secondAt = [](int t) -> std::pair<std::uint64_t, std::uint64_t> {
        if (t < 5) return {100u + static_cast<std::uint64_t>(t), 0};                // a burst
        if (t < 90) return {t == 40 ? 7u : 0u, t == 41 ? 2u : 0u};                  // a lone second, then quiet
        if (t < 200) return {static_cast<std::uint64_t>(t) * 1'000'000'000ull, 0};  // busy
        return {0, t == 230 ? 100'000u : 0u};  // a storm of blocks, held at the most a slot keeps
    };
    for (int t = 0; t < 320; ++t) {
        const auto [bytes, blocks] = secondAt(t);
        beat.push(bytes, blocks);
        minute.pop_front();
        minute.emplace_back(bytes, static_cast<std::uint16_t>(std::min<std::uint64_t>(blocks, Heartbeat::maxBlocks)));
        bool quiet = true;
        for (std::size_t i = 0; i < Heartbeat::seconds; ++i) {
            ASSERT_EQ(beat.bytes(i), minute[i].first) << "second " << t << ", slot " << i;
            ASSERT_EQ(beat.blocks(i), minute[i].second) << "second " << t << ", slot " << i;
            quiet = quiet && minute[i] == std::pair<std::uint64_t, std::uint16_t>{};
        }
        ASSERT_EQ(beat.isQuiet(), quiet) << "second " << t;
    }
}

}  // namespace
}  // namespace sentora
