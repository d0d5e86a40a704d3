#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "AppGroupContainer.h"
#include "shields/URLBloomFilter.h"

namespace tolva {

// The prefilter as a system URL filter takes it: the Bloom filter's bit array and parameters,
// passed on unchanged, and its tag.
struct URLFilterPrefilter {
    std::vector<std::uint8_t> data;
    std::string tag;
    std::int64_t bitCount = 0;
    std::int64_t hashCount = 0;
    std::uint32_t murmurSeed = 0;

    static URLFilterPrefilter of(const URLBloomFilter& filter);

    friend bool operator==(const URLFilterPrefilter&, const URLFilterPrefilter&) = default;
};

// Hands a URL filter a Bloom prefilter of the blocked pages in the shared container. It keeps no
// state between calls and writes nothing: every call reads the list afresh.
class URLFilterControlProvider {
public:
    static constexpr double falsePositiveTolerance = 0.000001;

    explicit URLFilterControlProvider(platform::AppGroupContainer container, double tolerance = falsePositiveTolerance);

    // A prefilter of the current list, or nothing when `existingPrefilterTag` already names it.
    // A list that is missing or cannot be read counts as empty; a filter that cannot be built
    // is the one failure passed on.
    std::expected<std::optional<URLFilterPrefilter>, URLBloomFilter::Failure> fetchPrefilter(
        const std::optional<std::string>& existingPrefilterTag) const;

private:
    platform::AppGroupContainer container_;
    double tolerance_;
};

}  // namespace tolva
