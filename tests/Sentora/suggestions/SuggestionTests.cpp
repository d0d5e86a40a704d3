/*
 * Checks how a connection summary becomes a suggestion with a reason, an action, a count and a
 * sentence, which rule scopes it offers, and what an answer does to the stores. The classification
 * and scope tests feed hand-made summaries straight into the functions. The answer tests run on a
 * fixture with a rule store, a connection store and an autopilot, and follow one answer through
 * all three: a rule is stored, the suggestion leaves the list and the autopilot counts an example.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "autopilot/AutopilotFixture.h"
#include "suggestions/Suggestion.h"
#include "suggestions/SuggestionAnswers.h"

namespace sentora {
namespace {

using Reason = tolva::SuggestionCopy::Reason;
using tolva::SuggestionAction;

// Builds an unmatched curl connection to port 443 that the tests then alter field by field.
// Without a host the key falls back to the address, so it is never empty by default.
HostSummary summaryOf(std::optional<std::string> host, std::string ip = "93.184.216.34") {
    HostSummary summary;
    // The key copies host and address, so it has to be filled before both are moved into the
    // summary below.
    summary.key = {"system:curl", host.value_or(ip)};
    summary.app = tolva::AppIdentity{
        .signingID = "curl", .teamID = std::nullopt, .path = "/usr/bin/curl", .isPlatformBinary = true};
    summary.host = std::move(host);
    summary.ip = std::move(ip);
    summary.port = 443;
    summary.unmatched = true;
    return summary;
}

// A program in a home folder that is no platform binary. By default it carries no signing
// identifier at all; tampered, it has the identifier "tool" but an invalid signature. Both forms
// have to end as unsignedApp.
tolva::AppIdentity unpackaged(bool signedButTampered = false) {
    return {.signingID = signedButTampered ? std::optional<std::string>("tool") : std::nullopt,
            .teamID = std::nullopt,
            .path = "/home/sam/bin/tool",
            .isPlatformBinary = false,
            .signatureInvalid = signedButTampered};
}

// Threat verdicts count only at public addresses; suspicion alone never blocks; an app no package
// vouches for is unverified; a packaged program is not, even with a changed file.
TEST(Suggestion, ClassificationWeighsVerdictsAddressesAppsAndCategories) {
    Journal journal;
    RuleStoreFixture rules;
    rules.make();
    FakeIntelService intel(journal, *rules.store);
    // One public and one private address are both listed as malicious, so only the kind of address
    // can make their results differ.
    intel.malicious = {"203.0.113.66", "192.168.1.20"};
    struct Case {
        const char* name;
        std::string ip;
        std::optional<tolva::AppIdentity> app;
        tolva::Category category;
        bool brand;
        Reason reason;
        SuggestionAction action;
    };
    // Still curl as a platform binary, with nothing but the signature marked invalid; this sets it
    // apart from the tampered program in the home folder.
    tolva::AppIdentity tampered = summaryOf(std::nullopt).app;
    tampered.signatureInvalid = true;
    // The rows also fix which reason wins when several apply. The tampered tool has a brand and is
    // still unsignedApp, and telemetry with a brand is tracking rather than knownCompany. A brand
    // decides only when neither of these holds, as in the last row.
    const Case cases[] = {
        {"maliciousPublic", "203.0.113.66", std::nullopt, tolva::Category::unknown, false, Reason::threat,
         SuggestionAction::block},
        {"maliciousPrivate", "192.168.1.20", std::nullopt, tolva::Category::unknown, false, Reason::unknown,
         SuggestionAction::review},
        {"unpackagedApp", "192.168.1.20", unpackaged(), tolva::Category::unknown, false, Reason::unsignedApp,
         SuggestionAction::block},
        {"tamperedUnpackaged", "198.51.100.1", unpackaged(true), tolva::Category::unknown, true, Reason::unsignedApp,
         SuggestionAction::block},
        {"packagedButChanged", "198.51.100.1", tampered, tolva::Category::unknown, false, Reason::unknown,
         SuggestionAction::review},
        {"telemetry", "198.51.100.1", std::nullopt, tolva::Category::telemetry, true, Reason::tracking,
         SuggestionAction::block},
        {"knownCompany", "198.51.100.1", std::nullopt, tolva::Category::app, true, Reason::knownCompany,
         SuggestionAction::createRule},
    };
    for (const auto& c : cases) {
        auto summary = summaryOf("x.example", c.ip);
        // Rows without an app keep the intact curl from summaryOf, so their result rests on the
        // address, category and brand alone.
        if (c.app) summary.app = *c.app;
        summary.category = c.category;
        if (c.brand) summary.brand = tolva::Brand{.name = "Example"};
        const auto suggestion = Suggestion::classify(summary, &intel);
        EXPECT_EQ(suggestion.reason, c.reason) << c.name;
        EXPECT_EQ(suggestion.action, c.action) << c.name;
        EXPECT_EQ(suggestion.symbol, tolva::SuggestionCopy::symbol(c.reason)) << c.name;
    }
}

// The count adds open flows and blocked connections, so 2 and 3 give 5, and 0 and 0 are raised to
// 1. The null intel service shows that classification works without one.
TEST(Suggestion, TheCountIsOpenAndBlockedConnectionsAndAtLeastOne) {
    const std::tuple<std::int64_t, std::int64_t, std::int64_t> cases[] = {{0, 0, 1}, {0, 1, 1}, {2, 3, 5}};
    for (const auto& [open, blocked, count] : cases) {
        auto summary = summaryOf("x.example");
        summary.openFlows = open;
        summary.blockedCount = blocked;
        EXPECT_EQ(Suggestion::classify(summary, nullptr).count, count);
    }
}

TEST(Suggestion, ALookUpRowsSentenceNamesTheResolverNotTheRowTitle) {
    HostSummary summary;
    summary.ip = "10.77.1.2";
    summary.port = 53;
    const auto body = Suggestion::classify(summary, nullptr).body;
    EXPECT_NE(body.find("10.77.1.2"), std::string::npos) << body;
    EXPECT_EQ(body.find("DNS lookups"), std::string::npos) << body;
}

// The whole website is never a public suffix nor an address; this server is the name as the app
// asked for it.
TEST(Suggestion, ScopesAreThisServerAndThePublicSuffixWebsite) {
    // An empty site means that no website scope may be offered and only the server scope remains.
    struct Case {
        std::optional<std::string> host;
        std::optional<std::string> resolved;
        tolva::RemoteMatcher server;
        std::optional<tolva::RemoteMatcher> site;
    };
    // Under co.uk and com.cn the website keeps three labels, so cdn.example.co.uk gives
    // example.co.uk; cutting to the last two would give a rule for all of co.uk. A resolved name
    // stands in when the app gave no host, and with neither name the server scope is the default
    // address of summaryOf.
    const Case cases[] = {
        {"cdn.example.co.uk", std::nullopt, tolva::RemoteMatcher::host("cdn.example.co.uk"),
         tolva::RemoteMatcher::domain("example.co.uk")},
        {"a.b.example.com", std::nullopt, tolva::RemoteMatcher::host("a.b.example.com"),
         tolva::RemoteMatcher::domain("example.com")},
        {"www.shop.com.cn", std::nullopt, tolva::RemoteMatcher::host("www.shop.com.cn"),
         tolva::RemoteMatcher::domain("shop.com.cn")},
        {"localhost", std::nullopt, tolva::RemoteMatcher::host("localhost"), std::nullopt},
        {std::nullopt, "mail.example.org", tolva::RemoteMatcher::host("mail.example.org"),
         tolva::RemoteMatcher::domain("example.org")},
        {std::nullopt, std::nullopt, tolva::RemoteMatcher::ip("93.184.216.34"), std::nullopt},
    };
    for (const auto& c : cases) {
        auto summary = summaryOf(c.host);
        summary.resolvedHost = c.resolved;
        EXPECT_EQ(SuggestionScope::server(summary), c.server) << c.server.text();
        EXPECT_EQ(SuggestionScope::site(summary), c.site) << c.server.text();
    }
}

// Answers over the real stores: a rule for the app and the scope, the suggestion gone, a lesson.
struct AnswersFixture : AutopilotFixture {
    // The base class is constructed first, so the stores, the autopilot and the clock exist when
    // the answers receive them.
    SuggestionAnswers answers{{*rules.store, connections.store, autopilot.get(), rules.clock}};

    // Three hosts at three addresses give three separate suggestions, the starting count the tests
    // below subtract from.
    AnswersFixture() : AutopilotFixture(false) {
        connections.ingest({{.host = "a.example", .ip = "198.51.100.1", .verdict = tolva::Action::allow},
                            {.host = "b.example", .ip = "198.51.100.2", .verdict = tolva::Action::allow},
                            {.host = "c.example", .ip = "198.51.100.3", .verdict = tolva::Action::allow}});
    }
    // A copy: answering it changes the store under the list.
    HostSummary suggestion(const std::string& host) const {
        for (const auto* summary : connections.store.suggestions()) {
            if (summary->host == host) return *summary;
        }
        // Throwing fails the test at once with the host's name, where an empty summary would only
        // show up later as a puzzling mismatch.
        throw std::runtime_error("no suggestion for " + host);
    }
};

TEST(SuggestionAnswers, AnAnswerStoresARuleTakesTheSuggestionOffAndTeaches) {
    AnswersFixture f;
    ASSERT_EQ(f.connections.store.suggestions().size(), 3u);
    const auto summary = f.suggestion("a.example");
    // The true asks for a block, which has to arrive as a deny rule, and the any matcher widens it
    // from a.example to every destination of the app.
    ASSERT_TRUE(f.answers.accept(summary, true, tolva::RemoteMatcher::any()));
    ASSERT_EQ(f.rules.stored().size(), 1u);
    const auto rule = f.rules.stored().front();
    EXPECT_EQ(rule.remote, tolva::RemoteMatcher::any());
    EXPECT_EQ(rule.app, summary.app);
    EXPECT_EQ(rule.action, tolva::Action::deny);
    EXPECT_EQ(rule.direction, tolva::Direction::outbound);
    EXPECT_EQ(rule.lifetime, tolva::Lifetime::forever());
    EXPECT_EQ(f.connections.store.suggestions().size(), 2u);
    EXPECT_EQ(f.autopilot->model().learnedExamples, 1);
    EXPECT_EQ(f.memory.records.back().source, tolva::DecisionRecord::Source::suggestion);

    // Ignoring makes no rule and teaches nothing.
    const auto pushes = std::ranges::count(f.rules.journal, f.rules.pushOf(1));
    f.answers.ignore(f.suggestion("b.example"));
    EXPECT_EQ(f.connections.store.suggestions().size(), 1u);
    EXPECT_EQ(f.rules.stored().size(), 1u);
    EXPECT_EQ(std::ranges::count(f.rules.journal, f.rules.pushOf(1)), pushes);
    EXPECT_EQ(f.autopilot->model().learnedExamples, 1);
}

// Allowed, blocked and skipped cards: two rules for their servers, two lessons, one suggestion left.
TEST(SuggestionAnswers, QuickReviewAnswersRuleTheServerAndASkipLeavesTheSuggestion) {
    AnswersFixture f;
    f.answers.reviewDecision(f.suggestion("a.example"), tolva::Action::allow);
    f.answers.reviewDecision(f.suggestion("b.example"), tolva::Action::deny);
    f.answers.reviewDecision(f.suggestion("c.example"), std::nullopt);
    ASSERT_EQ(f.rules.stored().size(), 2u);
    // Each rule is matched to its answer by its host, so the check does not depend on the order in
    // which the store returns them.
    for (const auto& rule : f.rules.stored()) {
        EXPECT_EQ(rule.remote.kind(), tolva::RemoteMatcher::Kind::host);
        EXPECT_EQ(rule.action, rule.remote.text() == "a.example" ? tolva::Action::allow : tolva::Action::deny);
    }
    EXPECT_EQ(f.autopilot->model().learnedExamples, 2);
    ASSERT_EQ(f.connections.store.suggestions().size(), 1u);
    EXPECT_EQ(f.connections.store.suggestions().front()->host, "c.example");
}

// A failed answer has to leave everything open for another try: accept returns false, all three
// suggestions stay and the failure text names the destination.
TEST(SuggestionAnswers, ARuleThatCannotBeStoredKeepsTheSuggestionAndSaysSo) {
    AnswersFixture f;
    // A default Opened gives the store no database to write to. The suggestions still come from
    // the fixture's working connection store, so their number shows whether the failed answer
    // touched them.
    RuleStore withoutDatabase(RuleStore::Opened{}, RuleStore::Machine{}, f.rules.clock);
    SuggestionAnswers answers({withoutDatabase, f.connections.store, nullptr, f.rules.clock});
    EXPECT_FALSE(answers.accept(f.suggestion("a.example"), false, tolva::RemoteMatcher::host("a.example")));
    EXPECT_EQ(f.connections.store.suggestions().size(), 3u);
    EXPECT_NE(answers.failure().find("a.example"), std::string::npos) << answers.failure();
}

}  // namespace
}  // namespace sentora
