#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "http/HTTPClient.h"
#include "intel/IntelCache.h"
#include "intel/IntelEndpoints.h"

namespace sentora {

// One download of every feed, then of the known-exploited catalogue, into the cache: blocking, so
// it runs on a worker thread. A feed's file is replaced only by an answer that is the list it
// should be; anything else keeps the last good copy and counts as a failure of that feed. The
// catalogue fails silently.
class FeedRefresh {
public:
    static constexpr auto userAgent = "Sentora/1.0 (threat intel)";
    static constexpr std::chrono::milliseconds timeout{30'000};
    // The largest list published is a few megabytes; an answer beyond this is no feed.
    static constexpr std::size_t maxBodyBytes = 64u << 20;

    // The names of the feeds that failed, in the order they were fetched.
    using Failures = std::vector<std::string>;

    FeedRefresh(tolva::HTTPClient& http, const IntelCache& cache, const IntelEndpoints& endpoints)
        : http_(http), cache_(cache), endpoints_(endpoints) {}

    // Stops between two downloads once `stop` is set.
    Failures run(const std::atomic<bool>& stop);

    // A GET as the threat intelligence sends every request.
    static tolva::HTTPClientRequest request(tolva::URL url);

private:
    // Why the feed failed, or nothing when its file now holds the new list.
    std::optional<std::string> fetchFeed(const tolva::ThreatFeed& feed, const tolva::URL& url);
    void fetchCatalogue();

    tolva::HTTPClient& http_;
    const IntelCache& cache_;
    const IntelEndpoints& endpoints_;
};

}  // namespace sentora
