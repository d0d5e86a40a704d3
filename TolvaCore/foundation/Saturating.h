#pragma once

#include <concepts>
#include <limits>

namespace tolva {

// `a` + `b`, held at the type's largest or smallest value instead of wrapping round.
template <std::integral T>
constexpr T saturatingAdd(T a, T b) {
    T sum{};
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

}  // namespace tolva
