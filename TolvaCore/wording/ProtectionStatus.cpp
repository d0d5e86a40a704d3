/*
 * Reduces the filter's state, the protection switch and the security score to one status, then
 * words that status as a short title and an explaining sentence. The status is decided in one
 * place, and the two text functions depend on nothing else.
 */
#include "wording/ProtectionStatus.h"

#include "foundation/Localization.h"

namespace tolva {

namespace {

constexpr int strongScore = 75;

}  // namespace

// The order of the checks sets the priority. Off hides everything else, and stopped comes before
// not running because a filter that has stopped may well be reported as not running too. The score
// counts only once the filter runs: 75 gives strong and 74 needs attention, while a stopped filter
// with a score of 90 is still stopped.
ProtectionStatus protectionStatus(bool filterRunning, bool protectionOn, int score, bool filterStopped) {
    if (!protectionOn) return ProtectionStatus::off;
    if (filterStopped) return ProtectionStatus::stopped;
    if (!filterRunning) return ProtectionStatus::notRunning;
    return score >= strongScore ? ProtectionStatus::strong : ProtectionStatus::needsAttention;
}

std::string title(ProtectionStatus status) {
    switch (status) {
        case ProtectionStatus::strong: return localized("Strong");
        case ProtectionStatus::needsAttention: return localized("Needs attention");
        case ProtectionStatus::off: return localized("Off");
        case ProtectionStatus::notRunning: return localized("Not running");
        case ProtectionStatus::stopped: return localized("Stopped");
    }
    // Reached only by a value outside the enumerators, which yields an empty title.
    return {};
}

std::string detail(ProtectionStatus status) {
    switch (status) {
        case ProtectionStatus::strong:
            return localized(
                "Every connection is checked by your rules and the on-device AI. Nothing needs you right now.");
        case ProtectionStatus::needsAttention:
            return localized("You're protected, but a few settings or suggestions would make it stronger.");
        case ProtectionStatus::off:
            return localized("Vigila is only watching: nothing is being blocked. Turn protection on to stay safe.");
        case ProtectionStatus::notRunning:
            return localized(
                "Protection is switched on, but the Vigila filter isn't running yet. Open Setup to finish turning it "
                "on.");
        case ProtectionStatus::stopped:
            return localized(
                "The Vigila filter stopped, so connections aren't being checked. Sentora reconnects as soon as it "
                "starts again.");
    }
    return {};
}

}  // namespace tolva
