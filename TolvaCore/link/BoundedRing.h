#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "foundation/Prefetch.h"

namespace tolva {

// Values in the order they came, at most `limit` of them: once full, each new value takes the
// place of the oldest. The storage grows as values come, up to the limit, and is kept when the
// ring is emptied, so that a ring in steady use neither allocates nor moves what it holds.
template <class T>
class BoundedRing {
public:
    explicit BoundedRing(std::size_t limit) : limit_(std::max<std::size_t>(limit, 1)) {}

    void push(T value) { slotForNewest() = std::move(value); }

    // The place of a new newest value, for the caller to fill: a free one, or once full the
    // oldest value's. Filling it in place saves moving a large value twice.
    T& slotForNewest() {
        if (size_ == slots_.size() && slots_.size() < limit_) grow();
        T& slot = slots_[nextSlot()];
        if (size_ < slots_.size()) {
            ++size_;
        } else {
            head_ = (head_ + 1) % slots_.size();
        }
        return slot;
    }

    std::size_t size() const { return size_; }

    // Asks for the lines of the slot the next value will fill. A ring that another thread
    // drains has them in that thread's cache; fetching them now hides the wait behind whatever
    // the caller does before its next value.
    void prefetchNextSlot() const {
        if (!slots_.empty()) prefetchForWriting(&slots_[nextSlot()], sizeof(T));
    }

    // Hands each value to `take`, oldest first, and leaves the ring empty.
    template <class Take>
    void drain(Take&& take) {
        for (std::size_t i = 0; i < size_; ++i) take(slots_[(head_ + i) % slots_.size()]);
        head_ = 0;
        size_ = 0;
    }

    void swap(BoundedRing& other) noexcept {
        std::swap(slots_, other.slots_);
        std::swap(head_, other.head_);
        std::swap(size_, other.size_);
        std::swap(limit_, other.limit_);
    }

private:
    // Where the next value goes, with room for one: after the newest, or once full the oldest's.
    std::size_t nextSlot() const { return size_ < slots_.size() ? (head_ + size_) % slots_.size() : head_; }

    void grow() {
        std::vector<T> larger(std::min(limit_, std::max<std::size_t>(16, 2 * slots_.size())));
        for (std::size_t i = 0; i < size_; ++i) larger[i] = std::move(slots_[(head_ + i) % slots_.size()]);
        slots_ = std::move(larger);
        head_ = 0;
    }

    std::vector<T> slots_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
    std::size_t limit_;
};

}  // namespace tolva
