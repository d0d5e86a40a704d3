#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <unordered_set>

namespace sentora {

// The one shared copy of each distinct value that a store's records hold (an app's key, its
// identity, a location), found by the value. A copy that only the table still holds is let go
// when asked, and whenever the table has doubled since it last looked, so values nobody holds
// any more do not pile up between two asks.
template <class Handle, class Hash>
class SharingTable {
public:
    // The table's copy of `value`, made from it when there is none.
    template <class Value>
    Handle share(const Value& value) {
        auto found = held_.find(value);
        if (found != held_.end()) return *found;
        if (held_.size() >= 2 * std::max(sizeAfterSweep_, minimumSweep)) forgetUnheld();
        return *held_.emplace(value).first;
    }

    // Lets go of the copies that nothing but the table holds.
    void forgetUnheld() {
        std::erase_if(held_, [](const Handle& handle) { return handle.copies() == 1; });
        sizeAfterSweep_ = held_.size();
    }

    std::size_t size() const { return held_.size(); }

private:
    // Below this many copies the table never sweeps by itself.
    static constexpr std::size_t minimumSweep = 64;

    std::unordered_set<Handle, Hash, std::equal_to<>> held_;
    std::size_t sizeAfterSweep_ = 0;
};

}  // namespace sentora
