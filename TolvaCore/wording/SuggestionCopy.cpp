/*
 * Decides what a suggestion card offers, why it is shown and how it reads. The signals are first
 * reduced to one `Reason`, which then selects the title, body and symbol. The button is chosen
 * separately by `suggestionAction`, from the same kind of inputs, so a change to the order of the
 * tests in one place has to be matched in the other.
 */
#include "wording/SuggestionCopy.h"

#include "foundation/Localization.h"

namespace tolva {

// A reason to block outweighs a known company: an unsigned app talking to a known company gets
// `block`, not `createRule`.
SuggestionAction suggestionAction(bool threat, bool unsignedApp, Category category, bool knownCompany) {
    if (threat || unsignedApp || category == Category::telemetry) return SuggestionAction::block;
    return knownCompany ? SuggestionAction::createRule : SuggestionAction::review;
}

std::string title(SuggestionAction action) {
    switch (action) {
        case SuggestionAction::block:
            // Button: block this connection.
            return localized("Block");
        case SuggestionAction::createRule: return localized("Create rule");
        case SuggestionAction::review:
            // Button: look at this suggestion.
            return localized("Review");
    }
    return {};
}

}  // namespace tolva

namespace tolva::SuggestionCopy {

Reason reason(const SuggestionSignals& signals) {
    // For a private destination both threat signals are ignored, but the signature, category and
    // company still count.
    if (!signals.privateDestination) {
        // Must come before the suspicious test: a malicious destination is flagged suspicious too,
        // and would otherwise be reported as merely unusual.
        if (signals.malicious) return Reason::threat;
        if (signals.suspicious) return Reason::unusual;
    }
    // Passes false because a threat has either returned above or does not count for a private
    // destination.
    return reason(false, signals.unsignedApp, signals.category, signals.knownCompany);
}

// The first match wins, so an unsigned app sending telemetry is reported as unsigned, not as
// tracking.
Reason reason(bool threat, bool unsignedApp, Category category, bool knownCompany) {
    if (threat) return Reason::threat;
    if (unsignedApp) return Reason::unsignedApp;
    if (category == Category::telemetry) return Reason::tracking;
    return knownCompany ? Reason::knownCompany : Reason::unknown;
}

Text text(const std::string& app, const std::string& host, const std::optional<std::string>& company, Reason reason,
          std::int64_t count) {
    // Binds to one of the caller's strings without copying. Only the tracking and known company
    // texts use it; the others name the host even when the company is known.
    const std::string& who = company ? *company : host;
    switch (reason) {
        case Reason::threat:
            return {localized("A risky website was contacted"),
                    localizedFormat("%@ contacted %@, which is on a threat list. Blocking it is the safe choice.",
                                    {app, host})};
        case Reason::unusual:
            return {localizedFormat("Unusual activity from %@", {app}),
                    localizedFormat("%@’s connection to %@ shows several unusual signs. Take a look before you decide.",
                                    {app, host})};
        case Reason::unsignedApp:
            return {localized("An unverified app is online"),
                    localizedFormat(
                        "“%@” isn’t signed by a known developer and is talking to %@. Block it unless you trust it.",
                        {app, host})};
        case Reason::tracking:
            // Exactly 1 has its own sentence because "1 times" would be wrong; every other count
            // is printed as a number.
            return {
                localizedFormat("Stop %@’s tracking", {app}),
                count == 1
                    ? localizedFormat("%@ sent usage data to %@ once. You won’t notice any difference if you block it.",
                                      {app, who})
                    : localizedFormat(
                          "%@ sent usage data to %@ %lld times. You won’t notice any difference if you block it.",
                          {app, who, count})};
        case Reason::knownCompany:
            return {localizedFormat("Always allow %@?", {app}),
                    localizedFormat("%@ talks to %@ regularly. Make it a rule so Vigila stops asking.", {app, who})};
        case Reason::unknown: break;
    }
    // Reached by `unknown`, which breaks out of the switch.
    return {localizedFormat("%@ connected somewhere new", {app}),
            localizedFormat("No rule covers %@ yet. Take a quick look and decide.", {host})};
}

std::string_view symbol(Reason reason) {
    switch (reason) {
        case Reason::threat: return "exclamationmark.triangle";
        case Reason::unusual: return "waveform.path.ecg";
        case Reason::unsignedApp: return "questionmark.app";
        case Reason::tracking: return "eye.slash";
        case Reason::knownCompany: return "checkmark.seal";
        case Reason::unknown: break;
    }
    return "sparkle.magnifyingglass";
}

}  // namespace tolva::SuggestionCopy
