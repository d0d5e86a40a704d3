#pragma once

#include <string>

#include "json/JSON.h"

namespace tolva {

// An AI coding agent the system recognises. `id` keys its traffic baseline and the filter's list
// of its known destinations; `name` is what every sentence about it says.
struct KnownAgent {
    std::string id;
    std::string name;

    friend bool operator==(const KnownAgent&, const KnownAgent&) = default;
};

TOLVA_JSON_DECLARE_CODING(KnownAgent);

}  // namespace tolva

template <>
struct std::hash<tolva::KnownAgent> {
    std::size_t operator()(const tolva::KnownAgent& agent) const noexcept;
};
