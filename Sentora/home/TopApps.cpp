/*
 * Picks the first apps of a list and scales their bars against the largest byte count among them.
 */
#include "home/TopApps.h"

#include <algorithm>

namespace sentora::TopApps {

std::span<const HostLists::AppSummary> shown(std::span<const HostLists::AppSummary> apps) {
    return apps.first(std::min(apps.size(), rowLimit));
}

std::uint64_t peak(std::span<const HostLists::AppSummary> shown) {
    std::uint64_t largest = 0;
    for (const auto& app : shown) largest = std::max(largest, app.bytes);
    // Never 0, because barWidth() divides by it; with no traffic the bars get the shortest width.
    return largest == 0 ? 1 : largest;
}

double barWidth(std::uint64_t bytes, std::uint64_t peak, double areaWidth) {
    return std::max(shortestBar, areaWidth * static_cast<double>(bytes) / static_cast<double>(peak));
}

}  // namespace sentora::TopApps
