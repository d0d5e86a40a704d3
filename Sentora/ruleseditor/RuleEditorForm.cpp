/*
 * Turns a rule's destination into what the form shows and back again. A stored matcher gives its
 * kind through kindOf, the kind gives its wording through texts, destinationText rewrites the
 * field as it is edited, and previewRule puts kind, text and app into a copy of the rule. Nothing
 * is kept between calls, so the caller holds the current kind, text and app key and passes them in
 * each time.
 */
#include "ruleseditor/RuleEditorForm.h"

#include <algorithm>

#include "foundation/Localization.h"
#include "foundation/Unicode.h"
#include "hosts/HostInput.h"

namespace sentora::RuleEditorForm {

using tolva::localized;

KindTexts texts(Kind kind) {
    switch (kind) {
        case Kind::any:
            return {
                localized("Anywhere on the internet"), localized("The rule covers every server on the internet."), {}};
        case Kind::host:
            return {localized("One website"), localized("Only this exact name, like www.example.com."), "example.com"};
        case Kind::domain:
            return {localized("A website and all its subdomains"),
                    localized("The name and everything under it: example.com also covers mail.example.com."),
                    "example.com"};
        case Kind::ip:
            return {localized("One IP address"), localized("One numeric address, for servers without a name."),
                    "1.1.1.1"};
        case Kind::cidr:
            return {localized("A range of IP addresses"),
                    localized("A block of numeric addresses, written like 52.112.0.0/14."), "52.112.0.0/14"};
    }
    return {};
}

Kind kindOf(const tolva::RemoteMatcher& remote) {
    switch (remote.kind()) {
        case tolva::RemoteMatcher::Kind::any: return Kind::any;
        case tolva::RemoteMatcher::Kind::host: return Kind::host;
        case tolva::RemoteMatcher::Kind::domain: return Kind::domain;
        case tolva::RemoteMatcher::Kind::ip: return Kind::ip;
        // A range leaves the switch for the return below, which also gives a result for a value
        // outside the enumeration.
        case tolva::RemoteMatcher::Kind::cidr: break;
    }
    return Kind::cidr;
}

std::optional<tolva::AppIdentity> selectedApp(const std::optional<std::string>& appKey,
                                              std::span<const tolva::AppIdentity> apps) {
    if (!appKey) return std::nullopt;
    const auto found =
        std::ranges::find_if(apps, [&](const tolva::AppIdentity& app) { return app.appKey() == *appKey; });
    // The identity is copied out, so the result stays valid after the span's storage is gone.
    return found == apps.end() ? std::nullopt : std::optional(*found);
}

tolva::Rule previewRule(tolva::Rule rule, Kind kind, std::string_view value, const std::optional<std::string>& appKey,
                        std::span<const tolva::AppIdentity> apps) {
    // Owned here because the one case that runs moves it into the matcher; for any it goes unused.
    std::string text(tolva::unicode::trimmingSpaces(value));
    switch (kind) {
        case Kind::any: rule.remote = tolva::RemoteMatcher::any(); break;
        case Kind::host: rule.remote = tolva::RemoteMatcher::host(std::move(text)); break;
        case Kind::domain: rule.remote = tolva::RemoteMatcher::domain(std::move(text)); break;
        case Kind::ip: rule.remote = tolva::RemoteMatcher::ip(std::move(text)); break;
        case Kind::cidr: rule.remote = tolva::RemoteMatcher::cidr(std::move(text)); break;
    }
    // This overwrites the app the rule came with: no key, or a key not found in apps, leaves the
    // rule without an app.
    rule.app = selectedApp(appKey, apps);
    return rule;
}

std::string destinationText(Kind kind, std::string_view typed) {
    switch (kind) {
        case Kind::host: return tolva::HostInput::host(typed, false);
        case Kind::domain: return tolva::HostInput::host(typed, true);
        case Kind::any:
        case Kind::ip:
        case Kind::cidr: break;
    }
    return std::string(typed);
}

std::vector<LifetimeSegment> lifetimeSegments(const tolva::Lifetime& current) {
    std::vector<LifetimeSegment> segments{
        {localized("Always"), tolva::Lifetime::forever()},
        {localized("Until I restart my computer"), tolva::Lifetime::untilRestart()},
    };
    // The current lifetime itself is offered, not a new one of that kind, so choosing the segment
    // keeps the process it is tied to.
    if (current.kind() == tolva::Lifetime::Kind::untilAppQuits) {
        segments.push_back({localized("Until the app quits"), current});
    }
    return segments;
}

}  // namespace sentora::RuleEditorForm
