/*
 * Builds the suggestion cards of the Home page and the rules they create. A destination's summary
 * is first reduced to flags with the help of the intel service; the card then derives its reason,
 * wording and action from the summary and those flags. When the user accepts, the card's action
 * and the same summary make the rule. The fixed cards need only two counts.
 */
#include "home/HomeSuggestions.h"

#include <algorithm>

#include "foundation/Localization.h"
#include "intel/IntelService.h"
#include "net/IPAddress.h"

namespace sentora::HomeSuggestions {

using tolva::SuggestionAction;
using Reason = tolva::SuggestionCopy::Reason;

// An app counts as unsigned when it has no signing ID or its signature is invalid, unless it is a
// platform binary. The count is open flows plus blocked connections, raised to at least 1: 2 open
// and 3 blocked give 5, none of either gives 1.
Flags flags(const HostSummary& summary, IntelService& intel) {
    const auto& app = summary.app;
    // An address that does not parse leaves the local flag false, so the destination is treated as
    // remote.
    const auto address = tolva::IPAddress::parse(summary.ip);
    return {
        .malicious = intel.assess(summary.name(), summary.ip).verdict == tolva::ThreatAssessment::Verdict::malicious,
        .unusual = intel.riskReport(summary).level != tolva::RiskReport::Level::low,
        .unsignedApp = (!app->signingID || app->signatureInvalid) && !app->isPlatformBinary,
        .local = address && address->isPrivate(),
        .knownCompany = summary.brand.has_value(),
        .category = summary.category,
        .count = std::max<std::int64_t>(1, summary.openFlows + summary.blockedCount),
    };
}

// The reason and the action are chosen separately: the reason sees the malicious and local flags
// as they are, while the action sees malicious only for a destination that is not local.
Card card(const HostSummary& summary, const Flags& flags) {
    const auto reason = tolva::SuggestionCopy::reason({.malicious = flags.malicious,
                                                       .suspicious = flags.unusual,
                                                       .unsignedApp = flags.unsignedApp,
                                                       .category = flags.category,
                                                       .knownCompany = flags.knownCompany,
                                                       .privateDestination = flags.local});
    // A threat list naming a private address does not force a block: it cannot be a remote threat.
    const auto action =
        tolva::suggestionAction(flags.malicious && !flags.local, flags.unsignedApp, flags.category, flags.knownCompany);
    // Stays empty without a known brand, in step with the knownCompany flag set in flags().
    const std::optional<std::string> company = summary.brand ? std::optional(summary.brand->name) : std::nullopt;
    // The sentence names the server, not the row's title ("DNS lookups via …" for a resolver).
    auto text =
        tolva::SuggestionCopy::text(summary.app->displayName(), summary.destination(), company, reason, flags.count);
    return {.key = summary.key,
            .symbol = std::string(tolva::SuggestionCopy::symbol(reason)),
            .title = std::move(text.title),
            .body = std::move(text.body),
            .tag = tolva::title(action),
            .danger = action == SuggestionAction::block,
            .action = action};
}

// Only block makes a deny rule; any other action that gets past the review check makes an allow
// rule. The rule is outbound, for this app alone, and leaves the port unset and the protocol open.
// The caller supplies the id and the time.
std::optional<tolva::Rule> rule(SuggestionAction action, const HostSummary& summary, tolva::UUID id, tolva::Date now) {
    if (action == SuggestionAction::review) return std::nullopt;
    return tolva::Rule{
        .id = id,
        .app = summary.app,
        .direction = tolva::Direction::outbound,
        .remote = summary.host ? tolva::RemoteMatcher::host(*summary.host) : tolva::RemoteMatcher::ip(summary.ip),
        .port = std::nullopt,
        .proto = tolva::NetProto::any,
        .action = action == SuggestionAction::block ? tolva::Action::deny : tolva::Action::allow,
        .lifetime = tolva::Lifetime::forever(),
        .enabled = true,
        .createdAt = now,
    };
}

// The outer braces open the std::array and the inner ones its elements. Both counts are 64-bit, to
// match %lld in the localized formats.
std::array<FixedCard, 3> fixedCards(std::int64_t trackersBlocked, std::int64_t appsWatched) {
    return {{
        {"hand.raised", tolva::localizedFormat("%lld trackers stopped", {trackersBlocked}),
         tolva::localized("Telemetry and analytics that apps tried to send, blocked for you."),
         tolva::localized("Activity"), Page::connections},
        {"app.badge.checkmark", tolva::localizedFormat("%lld apps watched", {appsWatched}),
         tolva::localized("Each app is recognised by its signature, not just its name."), tolva::localized("Rules"),
         Page::rules},
        {"globe.europe.africa", tolva::localized("See where your data goes"),
         tolva::localized("Every connection on a live world map, blocked ones in red."), tolva::localized("World map"),
         Page::globe},
    }};
}

}  // namespace sentora::HomeSuggestions
