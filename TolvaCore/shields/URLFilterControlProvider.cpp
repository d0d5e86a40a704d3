#include "shields/URLFilterControlProvider.h"

#include <spdlog/spdlog.h>

#include "Log.h"
#include "shields/BlockedPagesShared.h"

namespace tolva {

URLFilterPrefilter URLFilterPrefilter::of(const URLBloomFilter& filter) {
    return {filter.bits, filter.tag(), filter.bitCount, filter.hashCount, filter.murmurSeed};
}

URLFilterControlProvider::URLFilterControlProvider(platform::AppGroupContainer container, double tolerance)
    : container_(std::move(container)), tolerance_(tolerance) {}

std::expected<std::optional<URLFilterPrefilter>, URLBloomFilter::Failure> URLFilterControlProvider::fetchPrefilter(
    const std::optional<std::string>& existingPrefilterTag) const {
    const auto file = BlockedPagesShared::load(container_);
    const std::vector<std::string> matchList =
        file ? BlockedPagesShared::matchList(file->pages) : std::vector<std::string>{};

    // The system wants a filter with at least one item; the seed still comes from the real list,
    // so an empty list gives the FNV offset basis.
    const std::vector<std::string> keys =
        matchList.empty() ? std::vector<std::string>{std::string(BlockedPagesShared::placeholderKey)} : matchList;
    const auto filter = URLBloomFilter::make(keys, BlockedPagesShared::signature(matchList), tolerance_);
    if (!filter) return std::unexpected(filter.error());

    URLFilterPrefilter prefilter = URLFilterPrefilter::of(*filter);
    if (existingPrefilterTag == prefilter.tag) return std::nullopt;
    platform::logger("urlfilter")->info("URL filter: prefilter with {} page keys", matchList.size());
    return prefilter;
}

}  // namespace tolva
