/*
 * Turns the two picker choices of a prompt into the answer the queue sends back. The flow decides
 * which scopes can be offered, a choice outside that list is shown as the server's address, and
 * the matcher builder falls back to the same address. That shared fallback is what keeps the rule
 * in step with the picker, because callers may pass a scope that was not offered.
 */
#include "prompts/PromptChoices.h"

#include <algorithm>

#include "foundation/Localization.h"
#include "hosts/DomainName.h"
#include "net/IPAddress.h"

namespace sentora {

std::string label(ScopeChoice choice) { return tolva::localized(tolva::rawValue(choice)); }
std::string label(LifetimeChoice choice) { return tolva::localized(tolva::rawValue(choice)); }

namespace {

// A whole-website rule for "3.4" would match every host ending in ".3.4".
bool hasWebsite(const std::string& host) { return !tolva::IPAddress::parse(host).has_value(); }

}  // namespace

std::vector<ScopeChoice> offeredScopes(const tolva::FlowEvent& flow) {
    const auto& host = flow.host();
    if (!host) return {ScopeChoice::ip, ScopeChoice::any};
    if (!hasWebsite(*host)) return {ScopeChoice::host, ScopeChoice::ip, ScopeChoice::any};
    return {ScopeChoice::host, ScopeChoice::domain, ScopeChoice::ip, ScopeChoice::any};
}

ScopeChoice effectiveScope(ScopeChoice chosen, const std::vector<ScopeChoice>& offered) {
    // Each list from offeredScopes holds ip, so the fallback can be found in it.
    return std::ranges::find(offered, chosen) != offered.end() ? chosen : ScopeChoice::ip;
}

namespace {

// A case the flow cannot satisfy breaks out to the remote address instead of failing. The default
// host scope on a nameless flow therefore gives the ip matcher, which is also what effectiveScope
// shows.
tolva::RemoteMatcher scopeMatcher(ScopeChoice scope, const tolva::FlowEvent& flow) {
    const auto& host = flow.host();
    switch (scope) {
        case ScopeChoice::host:
            if (host) return tolva::RemoteMatcher::host(*host);
            break;
        case ScopeChoice::domain:
            if (host && hasWebsite(*host))
                return tolva::RemoteMatcher::domain(tolva::DomainName::registrableDomain(*host));
            break;
        case ScopeChoice::ip: break;
        case ScopeChoice::any: return tolva::RemoteMatcher::any();
    }
    return tolva::RemoteMatcher::ip(flow.remoteIP);
}

tolva::Lifetime lifetimeOf(LifetimeChoice lifetime, const tolva::FlowEvent& flow) {
    switch (lifetime) {
        case LifetimeChoice::once: return tolva::Lifetime::once();
        case LifetimeChoice::untilQuit: return tolva::Lifetime::untilAppQuits(flow.pid);
        case LifetimeChoice::untilRestart: return tolva::Lifetime::untilRestart();
        case LifetimeChoice::forever: break;
    }
    return tolva::Lifetime::forever();
}

}  // namespace

tolva::PromptAnswer promptAnswer(tolva::Action action, ScopeChoice scope, LifetimeChoice lifetime,
                                 const tolva::FlowEvent& flow) {
    return {.action = action, .lifetime = lifetimeOf(lifetime, flow), .scope = scopeMatcher(scope, flow)};
}

}  // namespace sentora
