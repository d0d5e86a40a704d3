#pragma once

#include <array>

#include "foundation/RawValue.h"

namespace tolva {

// The kinds of content that activity profiles block, each with its own domain list
// (ContentCatalog).
enum class ContentCategory { games, social, video, trackers };

template <>
inline constexpr auto enumCases<ContentCategory> = std::to_array<EnumCase<ContentCategory>>({
    {ContentCategory::games, "games"},
    {ContentCategory::social, "social"},
    {ContentCategory::video, "video"},
    {ContentCategory::trackers, "trackers"},
});

}  // namespace tolva
