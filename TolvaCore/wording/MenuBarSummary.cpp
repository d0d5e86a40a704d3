/*
 * Condenses the protection state and recent traffic into what fits a menu bar and a small panel.
 * Flags and a count become one Status, which title and symbol then turn into words and an icon
 * name. The other functions work on their arguments alone: they shorten byte counts, shrink a
 * series to a fixed number of bars, and pick the latest blocked destinations.
 */
#include "wording/MenuBarSummary.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "foundation/Localization.h"

namespace tolva::MenuBarSummary {

Status status(bool firewallOn, bool killSwitch, SecurityLevel securityLevel, std::int64_t threatsBlocked) {
    // The kill switch is looked at again inside, so firewall off with the kill switch on reads as
    // cut, not as observing.
    if (!firewallOn || killSwitch) return killSwitch ? Status::killSwitch() : Status::observing();
    // Tested before the count, so under-attack mode hides the number of threats blocked.
    if (securityLevel == SecurityLevel::underAttack) return Status::lockdown();
    if (threatsBlocked > 0) return Status::protectedWithBlocks(threatsBlocked);
    return Status::protected_();
}

std::string title(const Status& status) {
    switch (status.kind()) {
        case Status::Kind::killSwitch: return localized("Internet cut (kill switch)");
        case Status::Kind::observing: return localized("Observing");
        case Status::Kind::lockdown: return localized("Lockdown: under-attack mode");
        case Status::Kind::notRunning: return localized("Protection not running");
        case Status::Kind::protected_:
            // Menu bar status.
            return localized("Protected");
        case Status::Kind::protectedWithBlocks:
            if (status.threatsStopped() == 1) return localized("Protected · 1 threat stopped");
            return localizedFormat("Protected · %lld threats stopped", {status.threatsStopped()});
    }
    return {};
}

std::string_view symbol(const Status& status) {
    switch (status.kind()) {
        case Status::Kind::killSwitch: return "bolt.shield.fill";
        case Status::Kind::observing:
        case Status::Kind::notRunning: return "shield.slash";
        case Status::Kind::lockdown: return "exclamationmark.shield.fill";
        case Status::Kind::protected_:
        case Status::Kind::protectedWithBlocks: break;
    }
    return "checkmark.shield.fill";
}

std::string compactCount(std::uint64_t bytes) {
    if (bytes == 0) return "0";
    if (bytes < 1'000) return fmt::format("{}B", bytes);
    const auto [divisor, unit] = bytes < 1'000'000       ? std::pair{1e3, 'K'}
                                 : bytes < 1'000'000'000 ? std::pair{1e6, 'M'}
                                                         : std::pair{1e9, 'G'};
    const double scaled = static_cast<double>(bytes) / divisor;
    // From 9.95 on, one decimal would round up to "10.0", so larger values go to the whole-number
    // branch. 9,940 is 9.94, 99 tenths, "9.9K"; 9,950 gives "10K".
    if (scaled < 9.95) {
        const double tenths = std::round(scaled * 10);
        // Whole results drop the decimal: 2,000 is 20 tenths and prints "2K", not "2.0K".
        if (std::fmod(tenths, 10) == 0) return fmt::format("{:.0f}{}", tenths / 10, unit);
        return fmt::format("{:.1f}{}", tenths / 10, unit);
    }
    return fmt::format("{:.0f}{}", std::round(scaled), unit);
}

std::string trafficText(std::uint64_t bytesIn, std::uint64_t bytesOut) {
    return "↓" + compactCount(bytesIn) + " ↑" + compactCount(bytesOut);
}

std::vector<double> activitySeries(std::span<const std::uint64_t> values, int buckets) {
    if (buckets <= 0) return {};
    const auto count = static_cast<std::size_t>(buckets);
    std::vector<double> bars(count, 0.0);
    const std::size_t n = values.size();
    if (n == 0) return bars;

    std::vector<std::uint64_t> peaks(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t start = std::min(n * i / count, n - 1);
        // A share holds at least one value, as max_element on an empty range could not be
        // dereferenced. Ten values in four bars split at 0, 2, 5 and 7; three values in six bars
        // use each value twice.
        const std::size_t end = std::min(std::max(start + 1, n * (i + 1) / count), n);
        peaks[i] = *std::max_element(values.begin() + static_cast<std::ptrdiff_t>(start),
                                     values.begin() + static_cast<std::ptrdiff_t>(end));
    }
    const std::uint64_t highest = *std::ranges::max_element(peaks);
    // Returning the zeros here avoids dividing zero by zero below.
    if (highest == 0) return bars;
    for (std::size_t i = 0; i < count; ++i) bars[i] = static_cast<double>(peaks[i]) / static_cast<double>(highest);
    return bars;
}

std::vector<FlowEvent> recentHosts(std::span<const FlowEvent> events, int limit) {
    std::vector<FlowEvent> recent;
    std::unordered_set<std::string> seen;
    // Walking from the end makes the first event met for an app and destination the newest one, so
    // later repeats are the older ones to drop.
    for (auto event = events.rbegin(); event != events.rend(); ++event) {
        if (limit > 0 && recent.size() >= static_cast<std::size_t>(limit)) break;
        if (event->kind != FlowEvent::Kind::blocked) continue;
        const auto& host = event->host();
        // insert reports whether the key was new. Without a host name the remote address tells
        // destinations apart.
        if (seen.insert(event->app.appKey() + "|" + (host ? *host : event->remoteIP)).second) recent.push_back(*event);
    }
    return recent;
}

}  // namespace tolva::MenuBarSummary
