/*
 * Builds the four-step story of one host from values handed in, keeping nothing between calls.
 * Each helper makes one step with a fixed id from 0 to 3, and steps() puts them in that order. The
 * first step also looks at the other live summaries; the warning signs come from the risk report
 * alone, and the ending from the host's verdict.
 */
#include "threats/ThreatTimeline.h"

#include <algorithm>

#include "activity/DestinationTexts.h"
#include "foundation/Localization.h"
#include "geo/CountryFlag.h"
#include "naming/FriendlyAppName.h"

namespace sentora::ThreatTimeline {
namespace {

Step firstOnline(const HostSummary& host, std::span<const HostSummary> live) {
    std::optional<tolva::Date> earliest;
    for (const auto& other : live) {
        if (other.key.appKey == host.key.appKey && (!earliest || other.firstSeen < *earliest))
            earliest = other.firstSeen;
    }
    const bool unsignedApp = !host.app->signingID || host.app->signatureInvalid;
    return {.id = 0,
            .symbol = "app.badge",
            .color = "textSecondary",
            .title = tolva::localizedFormat("%@ first went online", {tolva::FriendlyAppName::name(*host.app)}),
            .detail = tolva::localized(unsignedApp ? "Not signed by a known developer." : "Signed by its developer."),
            .time = earliest.value_or(host.firstSeen)};
}

Step firstContact(const HostSummary& host, const tolva::Locale& locale) {
    Step step{.id = 1,
              .symbol = "arrow.up.forward",
              .color = "lavender",
              .title = tolva::localizedFormat("First contact with %@", {DestinationTexts::displayName(host, locale)}),
              .time = host.firstSeen};
    // Without geo data or a country the step keeps no detail.
    const auto code = host.geo ? host.geo->country : std::nullopt;
    const auto name = code ? tolva::CountryFlag::name(*code, locale) : std::nullopt;
    // A code the locale cannot name comes back as itself: no sentence is made of it.
    if (name && *name != *code) step.detail = tolva::localizedFormat("A server in %@.", {*name});
    return step;
}

Step warningSigns(const tolva::RiskReport& report) {
    std::vector<const tolva::RiskReport::Factor*> raising;
    for (const auto& factor : report.factors) {
        if (factor.points > 0) raising.push_back(&factor);
    }
    // Most points first; the sort is stable, so factors with equal points keep the report's order.
    std::ranges::stable_sort(raising, [](const auto* a, const auto* b) { return a->points > b->points; });
    Step step{.id = 2, .symbol = "exclamationmark.triangle.fill", .color = "amber"};
    for (std::size_t i = 0; i < raising.size() && i < maxBullets; ++i) step.bullets.push_back(raising[i]->text);
    // Counted after the list is cut to maxBullets, so the number matches the bullets shown: six
    // raising factors give 4.
    step.title = tolva::localizedFormat("%@: %lld warning signs",
                                        {tolva::title(report.level), static_cast<long long>(step.bullets.size())});
    return step;
}

// A deny verdict ends the story in red, any other in green. A blockedCount of 0 or 1 gives the
// plain sentence, and 3 gives "3 times".
Step outcome(const HostSummary& host, const std::optional<std::string>& blockedBy) {
    if (host.verdict == tolva::Action::deny) {
        return {.id = 3,
                .symbol = "hand.raised.fill",
                .color = "red",
                .title = host.blockedCount > 1
                             ? tolva::localizedFormat("Vigila blocked it %lld times", {host.blockedCount})
                             : tolva::localized("Vigila blocked it"),
                .detail = blockedBy,
                .time = host.lastSeen};
    }
    return {.id = 3,
            .symbol = "eye.fill",
            .color = "green",
            .title = tolva::localized("Still allowed: you decide"),
            .detail = tolva::localized("No rule blocks it yet. Investigate it, or block it from its card."),
            .time = host.lastSeen};
}

}  // namespace

std::vector<Step> steps(const HostSummary& host, const tolva::RiskReport& report, std::span<const HostSummary> live,
                        const std::optional<std::string>& blockedBy, const tolva::Locale& locale) {
    return {firstOnline(host, live), firstContact(host, locale), warningSigns(report), outcome(host, blockedBy)};
}

}  // namespace sentora::ThreatTimeline
