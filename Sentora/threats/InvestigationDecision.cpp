/*
 * Turns one of the three choices in the sheet into a stored rule and into the words shown
 * afterwards. The two matcher functions decide how wide the rule reaches, and rule combines one of
 * them with an action, an app and a note. Nothing is stored here: the caller saves the rule, then
 * asks for confirmation or failure according to how that went.
 */
#include "threats/InvestigationDecision.h"

#include "activity/HostMenu.h"
#include "foundation/Localization.h"
#include "foundation/UUID.h"
#include "hosts/PublicSuffix.h"
#include "naming/FriendlyAppName.h"
#include "net/IPAddress.h"

namespace sentora {

tolva::RemoteMatcher InvestigationDecision::exactDestination(const HostSummary& host) {
    const auto& name = host.name();
    return name ? tolva::RemoteMatcher::host(*name) : tolva::RemoteMatcher::ip(host.ip);
}

tolva::RemoteMatcher InvestigationDecision::wholeSite(const HostSummary& host) {
    const auto& name = host.name();
    if (!name) return tolva::RemoteMatcher::ip(host.ip);
    // A name can be an address written as text. It has to be caught before the suffix lookup, so
    // that it is matched as an address and not as a domain.
    if (tolva::IPAddress::parse(*name)) return tolva::RemoteMatcher::ip(*name);
    // For "cdn.example.com" the registrable domain is "example.com", so the rule covers the whole
    // site and not just the one host.
    if (auto site = tolva::PublicSuffix::registrableDomain(*name))
        return tolva::RemoteMatcher::domain(std::move(*site));
    return tolva::RemoteMatcher::host(*name);
}

tolva::Rule InvestigationDecision::rule(Choice choice, const HostSummary& host, tolva::Date now) {
    // The new rule starts from the menu's outbound rule, and the switch changes only the fields
    // its choice needs.
    auto made = HostMenu::outboundRule(now);
    switch (choice) {
        case Choice::blockEverywhere:
            // The app is not set here, unlike in the other two choices, because this block is
            // meant for every app.
            made.remote = wholeSite(host);
            made.action = tolva::Action::deny;
            made.note = tolva::localized("Blocked after investigation");
            break;
        case Choice::blockForApp:
            made.app = host.app;
            made.remote = exactDestination(host);
            made.action = tolva::Action::deny;
            break;
        case Choice::trust:
            made.app = host.app;
            made.remote = exactDestination(host);
            made.action = tolva::Action::allow;
            made.note = tolva::localized("Trusted after investigation");
            break;
    }
    return made;
}

std::string InvestigationDecision::confirmation(Choice choice, const HostSummary& host) {
    switch (choice) {
        case Choice::blockEverywhere: return tolva::localized("Blocked for every app, from the next connection");
        case Choice::blockForApp:
            return tolva::localizedFormat("Blocked for %@, from the next connection",
                                          {tolva::FriendlyAppName::name(*host.app)});
        // Trust leaves the switch for the shared return below, which also gives the function a
        // result on every path.
        case Choice::trust: break;
    }
    return tolva::localized("Trusted, from the next connection");
}

std::string InvestigationDecision::failure(Choice choice) {
    return allows(choice) ? tolva::localized("Couldn't save the rule: nothing was trusted.")
                          : tolva::localized("Couldn't save the rule: nothing was blocked.");
}

}  // namespace sentora
