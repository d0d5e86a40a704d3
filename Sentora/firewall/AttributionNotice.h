#pragma once

#include <optional>
#include <span>
#include <string>

#include "link/FilterStatus.h"

// What the user is told when the filter, as it runs, cannot always name the program behind a
// connection: a title and a sentence for each way it may not.
namespace sentora::AttributionNotice {

struct Texts {
    std::string title;
    std::string detail;

    friend bool operator==(const Texts&, const Texts&) = default;
};

// Nothing when every connection's program is named for sure.
std::optional<Texts> texts(std::span<const tolva::AttributionGap> gaps);

}  // namespace sentora::AttributionNotice
