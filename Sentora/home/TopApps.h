#pragma once

#include <cstdint>
#include <span>

#include "connections/HostLists.h"

// Home's most active apps: the first few of the store's per-app summaries, each with a bar as
// long as its share of the busiest one's bytes.
namespace sentora::TopApps {

inline constexpr std::size_t rowLimit = 6;
inline constexpr double shortestBar = 4;

std::span<const HostLists::AppSummary> shown(std::span<const HostLists::AppSummary> apps);
// The largest byte count among the shown apps; 1 when there is none or it is 0.
std::uint64_t peak(std::span<const HostLists::AppSummary> shown);
// Never shorter than `shortestBar`, so an app with no bytes still shows.
double barWidth(std::uint64_t bytes, std::uint64_t peak, double areaWidth);

}  // namespace sentora::TopApps
