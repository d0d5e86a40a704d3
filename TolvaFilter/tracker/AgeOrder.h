#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace tolva {

// Items ordered by a time of their own, oldest first, kept apart from the items themselves:
// finding and taking the oldest reads only this order's own small array, never the item, whose
// memory has usually gone cold by the time it is the oldest.
//
// The order is a ring of marks (a time and the item), sorted by time. New times nearly always
// come last, so an insertion nearly always appends. A removed item leaves a dead mark behind,
// skipped when it reaches an end and dropped when the ring is compacted. `Item` keeps the
// position of its live mark in a member `ageMark`, which only this order writes.
template <class Item>
class AgeOrder {
public:
    static constexpr double noTime = std::numeric_limits<double>::infinity();

    explicit AgeOrder(std::size_t expected = 0) { marks_.resize(std::bit_ceil(std::max<std::size_t>(expected, 8))); }

    bool empty() const { return live_ == 0; }
    std::size_t size() const { return live_; }
    Item* oldest() const { return empty() ? nullptr : markAt(head_).item; }
    // The oldest item's time; `noTime` when there is none.
    double oldestTime() const { return empty() ? noTime : markAt(head_).at; }

    // Enters `item`, which is not in the order, at `at`, after the items of the same time.
    void insert(Item& item, double at) {
        if (tail_ - head_ == marks_.size()) makeRoom();
        // Marks after the new time move one place towards the tail; there are nearly never any.
        std::uint64_t position = tail_;
        while (position > head_ && markAt(position - 1).at > at) {
            Mark& moved = markAt(position) = markAt(position - 1);
            if (moved.item) moved.item->ageMark = position;
            --position;
        }
        markAt(position) = {at, &item};
        item.ageMark = position;
        ++tail_;
        ++live_;
    }

    // Takes out `item`, which is in the order.
    void remove(Item& item) { dropMark(item.ageMark); }
    // Takes out the oldest item, without reading it. There must be one.
    void removeOldest() { dropMark(head_); }

private:
    struct Mark {
        double at = 0;
        Item* item = nullptr;  // nothing: the item left the order
    };

    void dropMark(std::uint64_t position) {
        markAt(position).item = nullptr;
        --live_;
        while (head_ < tail_ && !markAt(head_).item) ++head_;
        while (tail_ > head_ && !markAt(tail_ - 1).item) --tail_;
    }

    Mark& markAt(std::uint64_t position) { return marks_[position & (marks_.size() - 1)]; }
    const Mark& markAt(std::uint64_t position) const { return marks_[position & (marks_.size() - 1)]; }

    // The ring is full: when at least half of it is dead marks, the live ones close up;
    // otherwise it doubles. Either way each item's mark keeps or learns its new position.
    void makeRoom() {
        const bool compact = live_ * 2 <= marks_.size();
        std::vector<Mark> grown(compact ? marks_.size() : marks_.size() * 2);
        const std::uint64_t mask = grown.size() - 1;
        std::uint64_t next = compact ? 0 : head_;
        for (std::uint64_t position = head_; position < tail_; ++position) {
            const Mark& mark = markAt(position);
            if (compact && !mark.item) continue;
            grown[next & mask] = mark;
            if (compact) mark.item->ageMark = next;
            ++next;
        }
        marks_ = std::move(grown);
        if (compact) head_ = 0;
        tail_ = next;
    }

    std::vector<Mark> marks_;  // a power of two in size
    std::uint64_t head_ = 0;   // position of the oldest mark; positions only grow between compactions
    std::uint64_t tail_ = 0;   // one past the newest mark
    std::size_t live_ = 0;
};

}  // namespace tolva
