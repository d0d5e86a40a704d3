/*
 * Queues events as whole batches and counts those waiting in `size_`. Events leave from the front,
 * by take() or dropOldestBeyond(), and `skipped_` marks how far into the first batch they have
 * gone, so a partly used batch stays in place.
 */
#include "shell/EventBacklog.h"

#include <algorithm>
#include <iterator>

namespace sentora {

void EventBacklog::add(std::vector<tolva::FlowEvent> batch) {
    if (batch.empty()) return;
    size_ += batch.size();
    // With pieces of 100, batches of 60 and 30 join; 20 more would make 110 and start a new batch.
    if (!batches_.empty() && batches_.back().size() + batch.size() <= pieceSize_) {
        auto& last = batches_.back();
        last.insert(last.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
        return;
    }
    batches_.push_back(std::move(batch));
}

std::vector<tolva::FlowEvent> EventBacklog::take() {
    if (batches_.empty()) return {};
    auto& first = batches_.front();
    if (skipped_ == 0 && first.size() <= pieceSize_) {
        std::vector<tolva::FlowEvent> piece = std::move(first);
        batches_.pop_front();
        size_ -= piece.size();
        return piece;
    }
    const auto from = first.begin() + static_cast<std::ptrdiff_t>(skipped_);
    // A batch of 250 leaves as 100, 100 and 50; the last piece is not filled up from the next
    // batch.
    const auto count = std::min(pieceSize_, first.size() - skipped_);
    std::vector<tolva::FlowEvent> piece(std::make_move_iterator(from),
                                        std::make_move_iterator(from + static_cast<std::ptrdiff_t>(count)));
    skipped_ += count;
    size_ -= count;
    if (skipped_ == first.size()) {
        batches_.pop_front();
        skipped_ = 0;
    }
    return piece;
}

std::size_t EventBacklog::dropOldestBeyond(std::size_t limit) {
    std::size_t dropped = 0;
    while (size_ > limit) {
        // With 80 and 100 waiting and a limit of 100, the 80 go whole.
        const auto excess = size_ - limit;
        const auto left = batches_.front().size() - skipped_;
        if (left <= excess) {
            batches_.pop_front();
            skipped_ = 0;
            size_ -= left;
            dropped += left;
        } else {
            // Here `left` exceeds `excess`, so the first batch keeps at least one event.
            skipped_ += excess;
            size_ -= excess;
            dropped += excess;
        }
    }
    return dropped;
}

}  // namespace sentora
