#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "flow/FlowEvent.h"
#include "security/SecurityLevel.h"

// What the menu-bar item and its panel say about the protection at a glance.
namespace tolva::MenuBarSummary {

class Status {
public:
    enum class Kind {
        protectedWithBlocks,  // protection on and threats stopped
        killSwitch,           // all traffic cut
        observing,            // protection off: connections are only watched
        lockdown,             // protection on in the under-attack mode
        protected_,           // protection on, nothing stopped ("protected" is a keyword)
        notRunning,           // protection on, but the filter that would apply it is not running
    };

    static Status protectedWithBlocks(std::int64_t threatsStopped) {
        return {Kind::protectedWithBlocks, threatsStopped};
    }
    static Status killSwitch() { return {Kind::killSwitch, 0}; }
    static Status observing() { return {Kind::observing, 0}; }
    static Status lockdown() { return {Kind::lockdown, 0}; }
    static Status protected_() { return {Kind::protected_, 0}; }
    static Status notRunning() { return {Kind::notRunning, 0}; }

    Kind kind() const { return kind_; }
    // The threats stopped of `protectedWithBlocks`; 0 otherwise.
    std::int64_t threatsStopped() const { return threatsStopped_; }

    friend bool operator==(const Status&, const Status&) = default;

private:
    Status(Kind kind, std::int64_t threatsStopped) : kind_(kind), threatsStopped_(threatsStopped) {}

    Kind kind_;
    std::int64_t threatsStopped_;
};

// The kill switch wins even with protection off; then the under-attack mode; then the count.
Status status(bool firewallOn, bool killSwitch, SecurityLevel securityLevel, std::int64_t threatsBlocked);
// The status line ("Protected · 3 threats stopped"), also the icon's accessible name.
std::string title(const Status& status);
// The shield symbol of the status, by its symbol-set name.
std::string_view symbol(const Status& status);

// Bytes in at most five characters, not localised: "0", "999B", "1.2K", "10K", "1000K", "1.5M".
std::string compactCount(std::uint64_t bytes);
// "↓" received, a blank, "↑" sent, each compact ("↓1.2K ↑340B").
std::string trafficText(std::uint64_t bytesIn, std::uint64_t bytesOut);

// `buckets` bars between 0 and 1 for the panel's graph: each the largest value of its share of
// the series, scaled so the highest bar is 1. No buckets give nothing; an empty or all-zero
// series gives zeros.
std::vector<double> activitySeries(std::span<const std::uint64_t> values, int buckets);

// The newest blocked events (events oldest first), one per app and destination, newest first;
// a limit of 0 or less takes every one.
std::vector<FlowEvent> recentHosts(std::span<const FlowEvent> events, int limit);

}  // namespace tolva::MenuBarSummary
