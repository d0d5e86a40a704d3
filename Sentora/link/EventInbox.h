#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "flow/FlowEvent.h"

namespace sentora {

// The filter's event batches on their way from the link's thread to the GUI thread. While the
// GUI thread is busy they wait here, up to a bound; past it the oldest batch gives way and is
// counted, so a stalled GUI thread cannot make the application grow without end. Thread-safe.
class EventInbox {
public:
    using Batch = std::vector<tolva::FlowEvent>;

    explicit EventInbox(std::size_t capacity) : capacity_(capacity) {}

    // Adds a batch; true when the inbox was empty, so the caller hands the GUI thread a job to
    // take it (one job takes everything waiting).
    bool put(Batch batch);
    // Everything waiting, oldest first.
    std::deque<Batch> takeAll();
    // Events of the batches that gave way since the inbox was made.
    std::uint64_t droppedEvents() const;

private:
    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::deque<Batch> batches_;
    std::uint64_t droppedEvents_ = 0;
};

}  // namespace sentora
