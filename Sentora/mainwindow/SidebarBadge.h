#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "firewall/Check.h"
#include "locale/Locale.h"
#include "navigation/Page.h"

namespace sentora {

// What the sidebar's badges are drawn from.
struct SidebarBadgeInputs {
    std::size_t suggestions = 0;  // unmatched app-and-destination pairs since start
    Check extension;
    Check filter;
};

// The badge of a page's sidebar row: the number of suggestions, grouped as the locale writes
// numbers; "!" on Setup until the filter runs; none otherwise.
std::optional<std::string> sidebarBadge(Page page, const SidebarBadgeInputs& inputs, const tolva::Locale& locale);

}  // namespace sentora
