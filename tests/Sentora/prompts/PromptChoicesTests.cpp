/*
 * Tests how the choices on a prompt become an answer. offeredScopes() decides from the flow's host
 * which scopes can be picked, effectiveScope() replaces a choice that is not on offer, and
 * promptAnswer() turns scope and lifetime into the matcher and lifetime of the answer. The labels
 * shown for the choices are checked as well.
 */
#include <gtest/gtest.h>

#include "prompts/PromptChoices.h"

namespace sentora {
namespace {

tolva::FlowEvent flow(std::optional<std::string> remoteHost, std::optional<std::string> resolvedHost = std::nullopt) {
    tolva::FlowEvent event;
    event.pid = 812;
    event.remoteIP = "198.51.100.7";
    event.remoteHost = std::move(remoteHost);
    event.resolvedHost = std::move(resolvedHost);
    return event;
}

// Writes a matcher as its kind followed by its text, such as "domain example.com", or as the kind
// alone when it has no text, as for "any".
std::string describe(const tolva::RemoteMatcher& matcher) {
    return std::string(tolva::rawValue(matcher.kind())) + (matcher.text().empty() ? "" : " " + matcher.text());
}

TEST(PromptChoices, ScopesOfferedFollowTheHostName) {
    using enum ScopeChoice;
    const std::vector<ScopeChoice> all{host, domain, ip, any};
    EXPECT_EQ(offeredScopes(flow("cdn.Example.co.uk")), all);
    EXPECT_EQ(offeredScopes(flow(std::nullopt, "dns.example.net")), all);
    EXPECT_EQ(offeredScopes(flow(std::nullopt)), (std::vector{ip, any}));
    // An address literal has no whole website.
    EXPECT_EQ(offeredScopes(flow("203.0.113.9")), (std::vector{host, ip, any}));
    EXPECT_EQ(offeredScopes(flow("2001:db8::1")), (std::vector{host, ip, any}));

    // A scope that is not offered becomes the address. In the second case host is offered and
    // comes first, yet domain still falls back to ip.
    EXPECT_EQ(effectiveScope(host, {ip, any}), ip);
    EXPECT_EQ(effectiveScope(domain, {host, ip, any}), ip);
    EXPECT_EQ(effectiveScope(any, {ip, any}), any);
    EXPECT_EQ(effectiveScope(domain, all), domain);
}

TEST(PromptChoices, ScopeBecomesTheAnswersDestination) {
    struct Case {
        ScopeChoice scope;
        tolva::FlowEvent flow;
        std::string matcher;
    };
    // The host scope keeps the name as written, while the domain scope lowers its case and cuts it
    // to the registrable part: example.com keeps two labels, but bbc.co.uk keeps three because
    // co.uk is a public suffix. With no name, or with an address literal as the name, the flow's
    // own remote address is used.
    const Case cases[] = {
        {ScopeChoice::host, flow("Mail.Example.COM"), "host Mail.Example.COM"},
        {ScopeChoice::host, flow(std::nullopt, "resolved.example.org"), "host resolved.example.org"},
        {ScopeChoice::host, flow(std::nullopt), "ip 198.51.100.7"},
        {ScopeChoice::domain, flow("a.b.Shop.Example.COM"), "domain example.com"},
        {ScopeChoice::domain, flow("a.b.bbc.co.uk"), "domain bbc.co.uk"},
        {ScopeChoice::domain, flow(std::nullopt), "ip 198.51.100.7"},
        {ScopeChoice::domain, flow("10.1.2.3"), "ip 198.51.100.7"},
        {ScopeChoice::ip, flow("mail.example.com"), "ip 198.51.100.7"},
        {ScopeChoice::any, flow("mail.example.com"), "any"},
        {ScopeChoice::any, flow(std::nullopt), "any"},
    };
    for (const auto& [scope, event, matcher] : cases) {
        const auto answer = promptAnswer(tolva::Action::allow, scope, LifetimeChoice::forever, event);
        EXPECT_EQ(describe(answer.scope), matcher) << label(scope) << " " << event.host().value_or("-");
        EXPECT_EQ(answer.action, tolva::Action::allow);
    }
}

TEST(PromptChoices, LifetimeBecomesTheAnswersLifetime) {
    // Only untilQuit needs something from the flow: it carries the process ID, 812, so that the
    // rule can end with that process.
    const std::pair<LifetimeChoice, tolva::Lifetime> cases[] = {
        {LifetimeChoice::once, tolva::Lifetime::once()},
        {LifetimeChoice::untilQuit, tolva::Lifetime::untilAppQuits(812)},
        {LifetimeChoice::untilRestart, tolva::Lifetime::untilRestart()},
        {LifetimeChoice::forever, tolva::Lifetime::forever()},
    };
    for (const auto& [choice, lifetime] : cases)
        EXPECT_EQ(promptAnswer(tolva::Action::deny, ScopeChoice::any, choice, flow("x.example")).lifetime, lifetime)
            << label(choice);
}

TEST(PromptChoices, LabelsAreTheRawValuesInDeclaredOrder) {
    EXPECT_EQ(label(ScopeChoice::ip), "This server (IP) only");
    EXPECT_EQ(label(LifetimeChoice::untilQuit), "Until the app quits");
    EXPECT_EQ(tolva::fromRawValue<ScopeChoice>("Anywhere"), ScopeChoice::any);
    // Raw values match by exact case, so a lower-case first letter finds nothing.
    EXPECT_EQ(tolva::fromRawValue<ScopeChoice>("anywhere"), std::nullopt);
    EXPECT_EQ(tolva::allCases<LifetimeChoice>().front(), LifetimeChoice::once);
}

}  // namespace
}  // namespace sentora
