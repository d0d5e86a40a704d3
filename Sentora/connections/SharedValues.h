#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace sentora {

// One copy of each distinct value, for as long as something holds it: holders keep a pointer and
// give it back when done, and the last to give it back frees it. Pointers stay valid while held.
template <class T, class Hash = std::hash<T>>
class SharedValues {
public:
    const T* hold(const T& value) {
        auto& [stored, holders] = *holders_.try_emplace(value, 0).first;
        ++holders;
        return &stored;
    }
    // `value` came from `hold` and was not given back since.
    void giveBack(const T* value) {
        const auto found = holders_.find(*value);
        if (found != holders_.end() && --found->second == 0) holders_.erase(found);
    }
    std::size_t size() const { return holders_.size(); }

private:
    std::unordered_map<T, std::uint32_t, Hash> holders_;
};

}  // namespace sentora
