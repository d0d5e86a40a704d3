#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "flow/FlowEvent.h"

namespace sentora {

// The filter's events waiting to be handed on, in arrival order, taken in pieces of at most
// `pieceSize` so that a large backlog never holds the GUI thread in one go. Batches are kept as
// they came (small ones joined up to a piece), so a backlog is never moved event by event.
class EventBacklog {
public:
    explicit EventBacklog(std::size_t pieceSize) : pieceSize_(pieceSize) {}

    void add(std::vector<tolva::FlowEvent> batch);
    // The oldest events waiting, at most a piece of them; they leave the backlog.
    std::vector<tolva::FlowEvent> take();
    // Drops the oldest events beyond `limit`; gives how many went.
    std::size_t dropOldestBeyond(std::size_t limit);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    std::size_t pieceSize_;
    std::deque<std::vector<tolva::FlowEvent>> batches_;
    std::size_t skipped_ = 0;  // events at the front of the first batch already gone
    std::size_t size_ = 0;
};

}  // namespace sentora
