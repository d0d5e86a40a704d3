#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sentora {

// One destination's last minute, a second a slot: bytes both ways and blocked attempts. Most
// destinations are busy for a few seconds of a minute, so only the seconds that saw something are
// kept, oldest first; a quiet second costs nothing, and a tick touches only the ends.
class Heartbeat {
public:
    static constexpr std::size_t seconds = 60;
    static constexpr std::uint64_t maxBlocks = 65'535;

    // Closes a second: the oldest slot leaves, this one becomes the newest.
    void push(std::uint64_t bytes, std::uint64_t blocks);
    // Second `index` of the window: 0 is the oldest, 59 the one the latest tick closed.
    std::uint64_t bytes(std::size_t index) const;
    std::uint16_t blocks(std::size_t index) const;
    // Nothing moved and nothing was blocked in the whole window.
    bool isQuiet() const { return beats_.empty(); }

private:
    struct Beat {
        std::uint64_t bytes = 0;
        std::uint32_t second = 0;  // the count of closed seconds when it closed
        std::uint16_t blocks = 0;
    };
    const Beat* beatAt(std::size_t index) const;

    std::vector<Beat> beats_;
    std::uint32_t closed_ = 0;  // seconds closed so far
};

}  // namespace sentora
