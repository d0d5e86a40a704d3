/*
 * Turns one connection and what is known about it into the texts and the lean of a prompt.
 * Everything is computed on demand from the card's fields and nothing is cached, so a changed
 * field shows in the next call. The signature checks go from worst to best, with an invalid
 * signature outranking all else, and the detail rows are assembled from the smaller texts.
 */
#include "prompts/PromptCard.h"

#include <cmath>
#include <cstdio>

#include "foundation/Localization.h"
#include "geo/CountryFlag.h"
#include "locale/Locale.h"
#include "naming/ConnectionFilter.h"
#include "net/IPAddress.h"
#include "wording/PromptCopy.h"

namespace sentora {

using tolva::localized;

bool PromptCard::isNameLookup() const { return tolva::ConnectionFilter::isDNSPort(flow.remotePort); }

// An address that can't be parsed counts as not local, so the destination line falls back to
// country and company.
bool PromptCard::isLocalAddress() const {
    const auto address = tolva::IPAddress::parse(flow.remoteIP);
    return address && address->isPrivate();
}

std::string PromptCard::title() const {
    if (isNameLookup()) return tolva::localizedFormat("“%@” wants to look up names through", {flow.app.displayName()});
    return tolva::PromptCopy::title(flow.app.displayName());
}

std::string PromptCard::hostText() const { return flow.host().value_or(flow.remoteIP); }

std::optional<std::string> PromptCard::destinationLine() const {
    // The location databases place local addresses at home, which is no place of the server's.
    if (isLocalAddress()) return localized("Local network");
    const auto countryName = tolva::CountryFlag::name(country, tolva::Locale::current());
    // A region code without a known name is shown as the code itself.
    return tolva::PromptCopy::destinationLine(countryName ? countryName : country, company);
}

bool PromptCard::leansBlock() const {
    if (flow.app.signatureInvalid) return true;
    // A suggestion outranks a missing signature: an unsigned app with a deny probability of 0.2
    // does not lean to blocking, though badge() still marks it unverified.
    if (suggestion) return suggestion->pDeny >= 0.5;
    return !flow.app.signingID && !flow.app.isPlatformBinary;
}

PromptCard::Badge PromptCard::badge() const {
    if (flow.app.signatureInvalid) return Badge::modified;
    if (!flow.app.signingID && !flow.app.isPlatformBinary) return Badge::unverified;
    return Badge::none;
}

std::string PromptCard::badgeText(Badge badge) {
    switch (badge) {
        case Badge::modified: return localized("This app has been modified since it was installed. Be careful.");
        case Badge::unverified: return localized("This app isn't from a package or a verified source.");
        case Badge::none: break;
    }
    return {};
}

std::optional<std::string> PromptCard::suggestionText() const { return tolva::PromptCopy::recommendation(suggestion); }

std::string PromptCard::signedByText() const {
    const auto& app = flow.app;
    // Tested first because a modified app may still carry a signing ID, which must not be
    // presented as vouching for it.
    if (app.signatureInvalid) return localized("Modified since installed: a rule will match this path only");
    if (app.isPlatformBinary) return localized("System package") + " · " + app.signingID.value_or("");
    if (app.signingID) return tolva::localizedFormat("%@ · Team %@", {*app.signingID, app.teamID.value_or("?")});
    return localized("Unsigned");
}

std::optional<std::string> PromptCard::leanText(std::string (*percent)(int)) const {
    if (!suggestion) return std::nullopt;
    const double pDeny = suggestion->pDeny;
    // The larger side is shown: a deny probability of 0.2 gives max(0.2, 0.8), so 80 and "allow".
    // The threshold is that of leansBlock(), but an invalid signature is not considered here, so
    // the two can disagree for a modified app.
    const int confidence = static_cast<int>(std::lround(std::max(pDeny, 1 - pDeny) * 100));
    return tolva::localizedFormat(pDeny >= 0.5 ? "block (%@)" : "allow (%@)", {percent(confidence)});
}

std::vector<PromptCard::DetailRow> PromptCard::detailRows(std::string (*percent)(int)) const {
    std::vector<DetailRow> rows;
    rows.push_back({localized("Address"), flow.remoteIP});
    std::string protocol(tolva::rawValue(flow.proto));
    // The cast to unsigned char matters, as std::toupper is undefined for negative values other
    // than EOF.
    for (char& c : protocol) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    rows.push_back({localized("Port"), std::to_string(flow.remotePort) + " · " + protocol});
    // Shown only when the flow carried no name of its own and DNS supplied it.
    if (!flow.remoteHost && flow.resolvedHost) rows.push_back({localized("Name"), localized("Learned from DNS")});
    rows.push_back({localized("Signed by"), signedByText()});
    rows.push_back({localized("App path"), flow.app.path});
    if (auto lean = leanText(percent)) rows.push_back({localized("AI lean"), *lean});
    if (suggestion) {
        if (auto signals = suggestion->explanation(); !signals.empty())
            rows.push_back({localized("AI signals"), std::move(signals)});
    }
    return rows;
}

std::string PromptCard::optionsHelp(LifetimeChoice lifetime, ScopeChoice shownScope) {
    return label(lifetime) + " · " + label(shownScope);
}

std::string PromptCard::waitingText(int waiting) {
    return waiting > 0 ? tolva::localizedFormat("%lld more waiting", {waiting}) : std::string();
}

std::string PromptCard::countdownText(double secondsLeft) {
    // A clock reading a hair past a whole second still shows that second.
    const long total = std::max(0L, static_cast<long>(std::ceil(secondsLeft - countdownTolerance)));
    char text[32];
    // The hours appear from 3600 on: 3599 gives "59:59" and 3725 gives "1:02:05".
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

}  // namespace sentora
