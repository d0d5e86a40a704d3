#include "connections/Heartbeat.h"

#include <algorithm>

namespace sentora {

void Heartbeat::push(std::uint64_t bytes, std::uint64_t blocks) {
    ++closed_;
    if (bytes > 0 || blocks > 0) {
        beats_.push_back({bytes, closed_, static_cast<std::uint16_t>(std::min(blocks, maxBlocks))});
    }
    // The seconds a full window ago leave it.
    const auto left =
        std::ranges::find_if(beats_, [this](const Beat& beat) { return closed_ - beat.second < seconds; });
    beats_.erase(beats_.begin(), left);
    // A burst's slots are not kept for the quiet that follows it.
    if (beats_.capacity() > 2 * beats_.size() + 4) beats_.shrink_to_fit();
}

const Heartbeat::Beat* Heartbeat::beatAt(std::size_t index) const {
    if (index >= seconds) return nullptr;
    // The newest slot closed with the latest second; index 0 is 59 seconds before it.
    const std::uint64_t back = seconds - 1 - index;
    if (back >= closed_) return nullptr;
    const auto second = static_cast<std::uint32_t>(closed_ - back);
    const auto found = std::ranges::lower_bound(beats_, second, {}, &Beat::second);
    return found != beats_.end() && found->second == second ? &*found : nullptr;
}

std::uint64_t Heartbeat::bytes(std::size_t index) const {
    const auto* beat = beatAt(index);
    return beat ? beat->bytes : 0;
}

std::uint16_t Heartbeat::blocks(std::size_t index) const {
    const auto* beat = beatAt(index);
    return beat ? beat->blocks : 0;
}

}  // namespace sentora
