#pragma once

#include <sched.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tolva {

// One immutable value that many threads read all the time and one thread rarely replaces, such
// as what every new flow is decided with. Copying one shared pointer from every thread would
// make all processors write its reference count, one cache line that then moves from core to
// core on each read. So each processor reads its own slot, whose copy of the value has a
// reference count of its own: a read writes only lines that its processor uses.
//
// A thread never sees an older value after a newer one, and once `publish` returns every read
// gives the new value or a later one.
template <class T>
class SnapshotCell {
public:
    explicit SnapshotCell(std::shared_ptr<const T> initial) { publish(std::move(initial)); }

    SnapshotCell(const SnapshotCell&) = delete;
    SnapshotCell& operator=(const SnapshotCell&) = delete;

    std::shared_ptr<const T> load() const {
        const auto version = version_.load(std::memory_order_acquire);
        auto& slot = slots_[slotIndex()];
        std::lock_guard lock(slot.mutex);
        if (slot.version != version) refresh(slot);
        return slot.value;
    }

    void publish(std::shared_ptr<const T> value) {
        {
            std::lock_guard lock(masterMutex_);
            master_ = std::move(value);
            version_.store(++masterVersion_, std::memory_order_release);
        }
        // Slots that no processor reads now would otherwise keep the old value alive.
        for (auto& slot : slots_) {
            std::shared_ptr<const T> old;
            std::lock_guard lock(slot.mutex);
            old = slot.value;
            refresh(slot);
        }
    }

private:
    static constexpr std::size_t slotCount = 64;

    struct alignas(64) Slot {
        std::mutex mutex;
        std::shared_ptr<const T> value;
        std::uint64_t version = 0;
    };

    static std::size_t slotIndex() {
        const int cpu = sched_getcpu();
        return cpu < 0 ? 0 : static_cast<std::size_t>(cpu) % slotCount;
    }

    // Under the slot's lock: the slot takes the current value, counted on a count of its own.
    void refresh(Slot& slot) const {
        std::shared_ptr<const T> value;
        {
            std::lock_guard lock(masterMutex_);
            value = master_;
            slot.version = masterVersion_;
        }
        auto holder = std::make_shared<const std::shared_ptr<const T>>(std::move(value));
        slot.value = std::shared_ptr<const T>(holder, holder->get());
    }

    mutable std::mutex masterMutex_;  // taken last, never held while another lock is taken
    std::shared_ptr<const T> master_;
    std::uint64_t masterVersion_ = 0;
    std::atomic<std::uint64_t> version_ = 0;
    mutable std::array<Slot, slotCount> slots_;
};

}  // namespace tolva
