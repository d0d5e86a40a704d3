#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/UUID.h"

namespace tolva {

// Items by id in one flat array of (id, item) slots. Finding or entering an id reads a line or
// two of that array, where a node-based hash table walks linked nodes that, in a table of
// thousands of long-silent flows, are in no cache. Linear probing, at most half full; a removal
// closes its gap by moving later slots of the same run back, so no removed slot is left behind.
// Items live on the heap and never move, so pointers to them stay valid while they are in.
template <class Item>
class IdTable {
public:
    using Owned = std::unique_ptr<Item>;

    explicit IdTable(std::size_t expected = 0) : slots_(std::bit_ceil(std::max<std::size_t>(2 * expected, 8))) {}

    std::size_t size() const { return count_; }

    Item* find(const UUID& id) const {
        const Slot& slot = slots_[probe(id)];
        return slot.item.get();
    }

    // Enters `item` under `id`, which is not in the table.
    Item& insert(const UUID& id, Owned item) {
        if (2 * (count_ + 1) > slots_.size()) grow();
        Slot& slot = slots_[probe(id)];
        slot = Slot{id, std::move(item)};
        ++count_;
        return *slot.item;
    }

    // Takes the item of `id` out; nothing when there is none.
    Owned extract(const UUID& id) {
        std::size_t gap = probe(id);
        Owned taken = std::move(slots_[gap].item);
        if (!taken) return nullptr;
        --count_;
        // Later slots of the run whose home is not between the gap and themselves would no
        // longer be found past the gap: each such slot moves into it and leaves a new gap.
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t next = (gap + 1) & mask; slots_[next].item; next = (next + 1) & mask) {
            const std::size_t home = homeOf(slots_[next].id);
            const bool staysReachable = ((next - home) & mask) < ((next - gap) & mask);
            if (staysReachable) continue;
            slots_[gap] = std::move(slots_[next]);
            gap = next;
        }
        return taken;
    }

    // Calls `visit` with each item, in no particular order.
    template <class Visit>
    void forEach(Visit&& visit) const {
        for (const Slot& slot : slots_) {
            if (slot.item) visit(std::as_const(*slot.item));
        }
    }

private:
    struct Slot {
        UUID id;
        Owned item;  // none: the slot is free
    };

    std::size_t homeOf(const UUID& id) const { return std::hash<UUID>{}(id) & (slots_.size() - 1); }

    // The slot that holds `id`, or the free slot that ends its run.
    std::size_t probe(const UUID& id) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = homeOf(id);; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (!slot.item || slot.id == id) return i;
        }
    }

    void grow() {
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.size() * 2));
        for (Slot& slot : old) {
            if (slot.item) slots_[probe(slot.id)] = std::move(slot);
        }
    }

    std::vector<Slot> slots_;  // a power of two in size
    std::size_t count_ = 0;
};

}  // namespace tolva
