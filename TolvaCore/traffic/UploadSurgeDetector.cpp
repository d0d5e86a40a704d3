/*
 * Updates, one second at a time, which senders are in an upload surge. Each sender's window takes
 * in the new second and its total is compared with the baseline learned up to the second before;
 * only then does the new second enter the baseline. The weights and the window count calls, not
 * elapsed time, so `observe` has to be called every second, also when nothing was sent.
 */
#include "traffic/UploadSurgeDetector.h"

#include <numeric>
#include <set>

namespace tolva {
namespace {

// While a surge is reported the baseline learns four times more slowly, so the surge itself
// does not soon become the usual rate.
constexpr double surgeLearningShare = 0.25;
// A silent sender whose baseline falls below this many bytes per second is forgotten.
constexpr double forgottenBelow = 1;

}  // namespace

bool UploadSurgeDetector::observe(Date now, const std::map<std::string, std::uint64_t>& sent) {
    const auto before = surges;
    std::set<std::string> senders;
    // Senders with a stored window are visited even when absent from `sent`: their silence counts
    // as zero bytes, which lets a surge end and a baseline decay.
    for (const auto& [key, window] : recent) senders.insert(key);
    for (const auto& [key, bytes] : sent) senders.insert(key);

    for (const auto& key : senders) {
        const auto sentNow = sent.find(key);
        const std::uint64_t bytes = sentNow == sent.end() ? 0 : sentNow->second;
        auto window = recent[key];
        window.push_back(bytes);
        if (window.size() > windowSeconds) window.erase(window.begin(), window.end() - windowSeconds);
        const std::uint64_t total = std::accumulate(window.begin(), window.end(), std::uint64_t{0});
        // With a usual rate of 100,000 the baseline is 1,000,000, so at factor 10 the total must
        // reach 10,000,000. A new sender has baseline 0, and `minBytes` alone decides.
        const double baseline = usual.contains(key) ? usual[key] * static_cast<double>(windowSeconds) : 0;

        if (total >= minBytes && static_cast<double>(total) >= baseline * factor) {
            lastHit[key] = now;
            const auto surge = surges.find(key);
            surges[key] = {total, surge == surges.end() ? now : surge->second.since};
        } else if (lastHit.contains(key) && now.secondsSince(lastHit[key]) <= hold) {
            if (const auto surge = surges.find(key); surge != surges.end()) surge->second.recentBytes = total;
        } else {
            surges.erase(key);
            lastHit.erase(key);
        }

        const bool surging = surges.contains(key);
        const double weight = surging ? smoothing * surgeLearningShare : smoothing;
        const double previous = usual.contains(key) ? usual[key] : 0;
        const double learned = static_cast<double>(bytes) * weight + (1 - weight) * previous;
        if (total == 0 && !surging && learned < forgottenBelow) {
            recent.erase(key);
            usual.erase(key);
        } else {
            usual[key] = learned;
            recent[key] = std::move(window);
        }
    }
    // A new `recentBytes` in a continuing surge counts as a change too.
    return surges != before;
}

}  // namespace tolva
