/*
 * Fetches each feed in turn, then the catalogue, over one HTTP client on the calling thread. A
 * body reaches its cache file only after the transport, the status and the content have passed, in
 * that order. A failed feed is logged and its name collected, and the next one is still tried.
 */
#include "intel/FeedRefresh.h"

#include <spdlog/spdlog.h>

#include "Log.h"
#include "intel/FeedPlausibility.h"

namespace sentora {
namespace {

const auto& log() {
    static const auto logger = tolva::platform::logger("intel");
    return logger;
}

}  // namespace

tolva::HTTPClientRequest FeedRefresh::request(tolva::URL url) {
    return {.url = std::move(url),
            .headers = {{"User-Agent", userAgent}},
            .timeout = timeout,
            .maxResponseBytes = maxBodyBytes};
}

FeedRefresh::Failures FeedRefresh::run(const std::atomic<bool>& stop) {
    Failures failures;
    for (const auto& feed : endpoints_.feeds) {
        // Read before each download, not during one, so a stop may have to wait for the request in
        // flight; the failures so far are returned.
        if (stop) return failures;
        // An address that is no URL is no download: nothing to report.
        const auto url = tolva::URL::parse(feed.url);
        if (!url) continue;
        if (const auto why = fetchFeed(feed, *url)) {
            log()->warn("feed {} not updated: {}", feed.id, *why);
            failures.push_back(feed.name);
        }
    }
    if (!stop) fetchCatalogue();
    return failures;
}

std::optional<std::string> FeedRefresh::fetchFeed(const tolva::ThreatFeed& feed, const tolva::URL& url) {
    const auto answer = http_.send(request(url));
    if (!answer) return answer.error().message;
    if (answer->status != 200) return "status " + std::to_string(answer->status);
    if (!FeedPlausibility::isPlausibleFeed(feed, answer->body)) return "the answer is not such a list";
    if (auto written = cache_.replace(cache_.feedFile(feed), answer->body); !written) return written.error();
    return std::nullopt;
}

void FeedRefresh::fetchCatalogue() {
    const auto url = tolva::URL::parse(endpoints_.catalogue);
    if (!url) return;
    const auto answer = http_.send(request(*url));
    // The order matters: answer may hold an error instead of a response, so it is tested before
    // its status and body are read.
    if (!answer || answer->status != 200 || !FeedPlausibility::isPlausibleCatalogue(answer->body)) {
        log()->info("known-exploited catalogue not updated");
        return;
    }
    if (auto written = cache_.replace(cache_.catalogueFile(), answer->body); !written) {
        log()->warn("known-exploited catalogue not stored: {}", written.error());
    }
}

}  // namespace sentora
