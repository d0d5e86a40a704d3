#pragma once

#include <utility>

namespace tolva {

// Stores `value` and says whether it differed, so an observable setter signals only real changes.
template <class T>
bool assignIfChanged(T& field, T value) {
    if (field == value) return false;
    field = std::move(value);
    return true;
}

}  // namespace tolva
