/*
 * Turns a summary of one app's traffic to one destination into a suggestion, and builds matchers
 * for its remote side. Classifying gathers signals from the threat verdict, the app's signature,
 * the address, the category and the brand; the reason and the action both derive from them, and
 * the symbol and wording follow from the reason.
 */
#include "suggestions/Suggestion.h"

#include "connections/HostSummary.h"
#include "hosts/PublicSuffix.h"
#include "intel/IntelService.h"
#include "net/IPAddress.h"

namespace sentora {
namespace {

using Reason = tolva::SuggestionCopy::Reason;
using Verdict = tolva::ThreatAssessment::Verdict;

// Text that does not parse as an address counts as not private.
bool isPrivateAddress(const std::string& text) {
    const auto address = tolva::IPAddress::parse(text);
    return address && address->isPrivate();
}

}  // namespace

bool Suggestion::isUnverifiedApp(const HostSummary& summary) {
    const auto& app = summary.app;
    // A broken signature counts even when a signing ID is present; a platform binary is exempt
    // from both tests. `app` must be set.
    return (!app->signingID || app->signatureInvalid) && !app->isPlatformBinary;
}

Suggestion Suggestion::classify(const HostSummary& summary, IntelService* intel) {
    const auto verdict = intel ? intel->assess(summary.name(), summary.ip).verdict : Verdict::unknown;
    // The suspicious signal is a threshold on the order of Verdict's values, so reordering them
    // changes it.
    const tolva::SuggestionSignals signals{
        .malicious = verdict == Verdict::malicious,
        .suspicious = verdict >= Verdict::suspicious,
        .unsignedApp = isUnverifiedApp(summary),
        .category = summary.category,
        .knownCompany = summary.brand.has_value(),
        .privateDestination = isPrivateAddress(summary.ip),
    };
    Suggestion suggestion;
    suggestion.reason = tolva::SuggestionCopy::reason(signals);
    // A malicious verdict on a private address does not count as malicious for the action, though
    // the reason is given both signals.
    suggestion.action = tolva::suggestionAction(signals.malicious && !signals.privateDestination, signals.unsignedApp,
                                                signals.category, signals.knownCompany);
    suggestion.symbol = std::string(tolva::SuggestionCopy::symbol(suggestion.reason));
    // At least 1: no open flows and no blocks still give 1, while 3 open and 2 blocked give 5.
    suggestion.count = std::max<std::int64_t>(summary.openFlows + summary.blockedCount, 1);
    const std::optional<std::string> company = summary.brand ? std::optional(summary.brand->name) : std::nullopt;
    auto text = tolva::SuggestionCopy::text(summary.app->displayName(), summary.destination(), company,
                                            suggestion.reason, suggestion.count);
    suggestion.title = std::move(text.title);
    suggestion.body = std::move(text.body);
    return suggestion;
}

namespace SuggestionScope {

// Prefers the summary's own host, then the resolved one, and uses the address only when both are
// missing.
tolva::RemoteMatcher server(const HostSummary& summary) {
    if (summary.host) return tolva::RemoteMatcher::host(*summary.host);
    if (summary.resolvedHost) return tolva::RemoteMatcher::host(*summary.resolvedHost);
    return tolva::RemoteMatcher::ip(summary.ip);
}

// Needs a name with a registrable domain; without one it gives nothing rather than fall back on
// the address.
std::optional<tolva::RemoteMatcher> site(const HostSummary& summary) {
    const auto& name = summary.name();
    if (!name) return std::nullopt;
    auto domain = tolva::PublicSuffix::registrableDomain(*name);
    if (!domain) return std::nullopt;
    return tolva::RemoteMatcher::domain(std::move(*domain));
}

}  // namespace SuggestionScope

}  // namespace sentora
