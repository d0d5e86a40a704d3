/*
 * Checks how an order to allow or block becomes rules to add and ids of stored rules to remove.
 * The first tests take the two lookups alone, app names to identities and targets to destinations;
 * the rest run whole orders through Desk, which supplies the seen apps, the stored rules and a
 * fixed time. Outcomes are unwrapped by planOf or refusalOf. Expected domains are read from the
 * company catalogue itself, so the tests keep working when its entries change, as long as one
 * company has three suffixes.
 */
#include <gtest/gtest.h>

#include "commands/RulePlans.h"
#include "orders/CommandInterpreter.h"
#include "rules/BuiltInRuleIDs.h"

namespace sentora {
namespace {

using tolva::Action;
using tolva::AppIdentity;
using tolva::RemoteMatcher;
using tolva::Rule;

// Without a signing identifier an app can be recognised only by its path.
AppIdentity app(std::string path, std::optional<std::string> signingID = std::nullopt) {
    return AppIdentity{.signingID = std::move(signingID), .teamID = std::nullopt, .path = std::move(path)};
}

// Each stored rule gets its own random id, so a test can tell exactly which ones a plan removes.
// An empty app means the rule holds for any app; fields not set here keep Rule's defaults.
Rule stored(std::optional<AppIdentity> app, RemoteMatcher remote, Action action,
            std::optional<tolva::RuleSchedule> schedule = std::nullopt) {
    Rule rule;
    rule.id = tolva::UUID::random();
    rule.app = std::move(app);
    rule.remote = std::move(remote);
    rule.action = action;
    rule.schedule = schedule;
    return rule;
}

const tolva::RuleSchedule night = tolva::RuleSchedule::night;

// Stands for what is known when an order arrives: the apps seen and the rules stored.
struct Desk {
    std::vector<AppIdentity> seen;
    std::vector<Rule> rules;
    CommandCenter::Outcome plan(Action action, std::optional<std::string> appName, std::optional<std::string> target,
                                std::optional<tolva::RuleSchedule> schedule = std::nullopt) const {
        // Worked out again on every call from both lists, so a test may fill in rules after making
        // the desk.
        const auto candidates = RulePlans::candidates(seen, rules);
        // The request text and the time are fixed because they reappear in the new rules, as part
        // of the note and as createdAt.
        return RulePlans::plan({.action = action,
                                .app = std::move(appName),
                                .target = std::move(target),
                                .request = "the order",
                                .usedAI = false,
                                .schedule = schedule},
                               {.candidates = candidates, .rules = rules, .now = tolva::Date{1'700'000'000}});
    }
};

CommandCenter::Plan planOf(const CommandCenter::Outcome& outcome) {
    const auto* plan = std::get_if<CommandCenter::Plan>(&outcome);
    // gtest evaluates the streamed part only when the expectation fails, so the refusal is read
    // only when there is no plan; on a plan std::get would throw.
    EXPECT_NE(plan, nullptr) << std::get<CommandCenter::NotUnderstood>(outcome).text;
    return plan ? *plan : CommandCenter::Plan{};
}

std::string refusalOf(const CommandCenter::Outcome& outcome) {
    const auto* refusal = std::get_if<CommandCenter::NotUnderstood>(&outcome);
    // The marker text matches no refusal, so an unexpected plan fails the comparison with a
    // readable message.
    return refusal ? refusal->text : "(a plan)";
}

std::vector<RemoteMatcher> remotes(const CommandCenter::Plan& plan) {
    std::vector<RemoteMatcher> result;
    for (const auto& rule : plan.addRules) result.push_back(rule.remote);
    return result;
}

// A company of the catalogue with at least three host suffixes.
std::string companyWithThreeSuffixes() {
    // Takes the first that qualifies, in catalogue order. Several suffixes are needed so that
    // counts and the order of rules can be told apart from a single-rule plan.
    for (const auto& name : tolva::CommandInterpreter::companyNames()) {
        if (tolva::CommandInterpreter::brandSuffixes(name).size() >= 3) return name;
    }
    // Empty when no company qualifies; the tests that use the name would then fail on their size
    // or name checks.
    return {};
}

TEST(RulePlans, MatchesAppsByNameSigningIdentifierOrWords) {
    // The identities differ in how they can be found: by the name in the path, by signing
    // identifier, or by several words. The Teams entry is there to be left out of every result.
    const std::vector apps{app("/usr/lib/slack/slack", "slack-desktop"), app("/opt/Microsoft Teams/teams"),
                           app("/usr/bin/zoom", "us.zoom.Zoom"), app("/usr/bin/firefox-esr", "firefox-esr")};
    auto names = [&](std::string_view query) {
        std::vector<std::string> found;
        for (const auto& matched : RulePlans::matchApps(query, apps)) found.push_back(matched.path);
        return found;
    };
    // Letter case plays no part: the query has a capital and the path has none.
    EXPECT_EQ(names("Slack"), (std::vector<std::string>{"/usr/lib/slack/slack"}));
    EXPECT_EQ(names("the slack app"), (std::vector<std::string>{"/usr/lib/slack/slack"}));  // it holds the name
    EXPECT_EQ(names("us zoom"), (std::vector<std::string>{"/usr/bin/zoom"}));             // its identifier, blanks out
    EXPECT_EQ(names("firefox esr"), (std::vector<std::string>{"/usr/bin/firefox-esr"}));  // every word
    EXPECT_TRUE(names("spotify").empty());
}

TEST(RulePlans, ResolvesAddressesRangesDomainsAndCompanies) {
    using Destination = RulePlans::Destination;
    // The blank at the end is trimmed from both the matcher and the label.
    EXPECT_EQ(RulePlans::resolveTarget("203.0.113.7 "),
              (Destination{{RemoteMatcher::ip("203.0.113.7")}, "203.0.113.7"}));
    EXPECT_EQ(RulePlans::resolveTarget("10.0.0.0/8"), (Destination{{RemoteMatcher::cidr("10.0.0.0/8")}, "10.0.0.0/8"}));
    // Domains are lowered in the matcher and in the label alike.
    EXPECT_EQ(RulePlans::resolveTarget("Example.COM"),
              (Destination{{RemoteMatcher::domain("example.com")}, "example.com"}));
    // Dotted, but with a character no domain has: looked up as a company, and none is.
    EXPECT_EQ(RulePlans::resolveTarget("example.com/page"), std::nullopt);
    EXPECT_EQ(RulePlans::resolveTarget("exa_mple.com"), std::nullopt);
    EXPECT_EQ(RulePlans::resolveTarget("nothing known"), std::nullopt);

    const std::string company = companyWithThreeSuffixes();
    ASSERT_FALSE(company.empty());
    const auto suffixes = tolva::CommandInterpreter::brandSuffixes(company);
    const auto resolved = RulePlans::resolveTarget(company);
    ASSERT_TRUE(resolved);
    // The label gives the number of domains, so a company with four suffixes would read as its
    // name followed by "(4 domains)".
    EXPECT_EQ(resolved->label, company + " (" + std::to_string(suffixes.size()) + " domains)");
    ASSERT_EQ(resolved->matchers.size(), suffixes.size());
    // Matchers keep the catalogue's order, which the order of the finished rules depends on.
    EXPECT_EQ(resolved->matchers.front(), RemoteMatcher::domain(suffixes.front()));
}

TEST(RulePlans, ABlockOfAnAppMakesARuleForEachOfItsIdentities) {
    // Two installations whose paths both end in "slack", with different identifiers. One order by
    // name has to cover both, or the second would stay unblocked.
    const Desk desk{.seen = {app("/usr/lib/slack/slack", "slack-desktop"), app("/snap/slack/slack", "slack")}};
    const auto plan = planOf(desk.plan(Action::deny, "Slack", std::nullopt));
    ASSERT_EQ(plan.addRules.size(), 2u);
    for (const auto& rule : plan.addRules) {
        // No target was given, so the rule covers every destination.
        EXPECT_EQ(rule.remote, RemoteMatcher::any());
        // A block is made for outbound connections only, while the allow in the next test gets
        // both directions.
        EXPECT_EQ(rule.direction, tolva::Direction::outbound);
        EXPECT_EQ(rule.action, Action::deny);
        EXPECT_EQ(rule.lifetime, tolva::Lifetime::forever());
        EXPECT_EQ(rule.group, "Assistant");
        EXPECT_EQ(rule.note, "Sentora assistant: \u201Cthe order\u201D");
        EXPECT_EQ(rule.createdAt, tolva::Date{1'700'000'000});
        EXPECT_FALSE(rule.isQuick());
    }
    EXPECT_EQ(plan.addRules[0].app, desk.seen[0]);
    EXPECT_EQ(plan.addRules[1].app, desk.seen[1]);
    // The name shown is the identity's own, in lower case, and not "Slack" as the order wrote it.
    EXPECT_EQ(plan.summary, "Block slack connections");
    // The identities line repeats the name, one entry per identity, so its length agrees with the
    // two rules counted above it.
    EXPECT_EQ(plan.details,
              (std::vector<std::string>{"Block slack → every destination", "2 rules in the \u201CAssistant\u201D group",
                                        "Matched app identities: slack, slack"}));
    EXPECT_EQ(plan.request, "the order");
    EXPECT_TRUE(plan.removeRuleIDs.empty());
}

TEST(RulePlans, RemovesOnlyTheOppositeRulesOfTheSameDestinationsAndWindow) {
    const auto zoom = app("/usr/bin/zoom", "us.zoom.Zoom");
    const auto other = app("/usr/bin/curl");
    Desk desk{.seen = {zoom}};
    // The checks below refer to these by position: 0 is the plain opposite, 2 the one with a
    // schedule, 4 the one for a domain. Keep the order when adding a rule.
    desk.rules = {
        stored(zoom, RemoteMatcher::any(), Action::deny),                      // the opposite: goes
        stored(zoom, RemoteMatcher::any(), Action::allow),                     // the same action stays
        stored(zoom, RemoteMatcher::any(), Action::deny, night),               // another window stays
        stored(other, RemoteMatcher::any(), Action::deny),                     // another app stays
        stored(std::nullopt, RemoteMatcher::domain("zoom.us"), Action::deny),  // another destination stays
    };
    const auto plan = planOf(desk.plan(Action::allow, "Zoom", std::nullopt));
    EXPECT_EQ(plan.removeRuleIDs, (std::vector{desk.rules[0].id}));
    // The line about removals comes last in the details and appears in this plan because one rule
    // goes.
    EXPECT_EQ(plan.details.back(), "Removes 1 opposite rules");
    EXPECT_EQ(plan.addRules.at(0).direction, tolva::Direction::both);

    // A rule for any app to the domain is the opposite of an allow of one app to it.
    const auto toDomain = planOf(desk.plan(Action::allow, "Zoom", "zoom.us"));
    // The block of every destination at position 0 stays, although it covers the domain too: only
    // an equal destination counts as opposite, not a wider one.
    EXPECT_EQ(toDomain.removeRuleIDs, (std::vector{desk.rules[4].id}));
    // A scheduled order meets only the rules of its window.
    const auto atNight = planOf(desk.plan(Action::allow, "Zoom", std::nullopt, night));
    // The unscheduled block at position 0 stays this time, the mirror image of the first order,
    // which left the night rule alone.
    EXPECT_EQ(atNight.removeRuleIDs, (std::vector{desk.rules[2].id}));
    EXPECT_EQ(atNight.addRules.at(0).schedule, night);
    // Only the beginning is pinned, since the summary goes on after it for a scheduled order.
    EXPECT_TRUE(atNight.summary.starts_with("Allow zoom connections ")) << atNight.summary;
}

TEST(RulePlans, RefusesWhatItCannotPlan) {
    const Desk desk{.seen = {app("/usr/bin/zoom")}};
    const std::string company = companyWithThreeSuffixes();
    struct Case {
        Action action;
        std::optional<std::string> app;
        std::optional<std::string> target;
        std::string refusal;
    };
    // The unknown app is refused in two ways. With a target beside it, the name can only be an
    // app, so the app is reported missing. Alone, it is also tried as a destination, so the
    // refusal suggests companies and domains. The third row uses a real company so that the target
    // cannot be the cause.
    const Case cases[] = {
        {Action::deny, std::nullopt, std::nullopt,
         "That would block everything. Use the kill switch or protection toggle for that."},
        {Action::allow, std::nullopt, std::nullopt,
         "That would allow everything. Use the kill switch or protection toggle for that."},
        {Action::deny, "Nothing Like It", company, "I couldn't find an app called \u201CNothing Like It\u201D."},
        {Action::deny, "Nothing Like It", std::nullopt,
         "I don't know \u201CNothing Like It\u201D. Try a company name (Anthropic, Microsoft, Google\u2026) or a "
         "domain "
         "like example.com."},
        {Action::deny, std::nullopt, "example.com/page",
         "I don't know \u201Cexample.com/page\u201D. Try a company name (Anthropic, Microsoft, Google\u2026) or a "
         "domain like example.com."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusalOf(desk.plan(c.action, c.app, c.target)), c.refusal) << c.app.value_or("-");
    }
}

TEST(RulePlans, ANameThatIsNoAppIsADestinationAndATargetThatIsAnAppIsTheApp) {
    const std::string company = companyWithThreeSuffixes();
    const auto suffixes = tolva::CommandInterpreter::brandSuffixes(company);
    // A made-up name, so that the company lookup finds nothing and the app lookup has to answer.
    const auto flurbnax = app("/opt/flurbnax/flurbnax");
    const Desk desk{.seen = {flurbnax}};

    // The company is given in the app's place. No seen app matches it, so it is taken as the
    // destination.
    const auto toCompany = planOf(desk.plan(Action::deny, company, std::nullopt));
    ASSERT_EQ(toCompany.addRules.size(), suffixes.size());
    // No app in the rule means it applies to all of them, as the summary says.
    EXPECT_EQ(toCompany.addRules[0].app, std::nullopt);
    EXPECT_EQ(toCompany.summary, "Block all apps → " + company + " (" + std::to_string(suffixes.size()) + " domains)");

    // No company of that name, but an app: the app's connections everywhere.
    const auto everywhere = planOf(desk.plan(Action::deny, std::nullopt, "Flurbnax"));
    EXPECT_EQ(remotes(everywhere), (std::vector{RemoteMatcher::any()}));
    // The target has moved over to the app's side, leaving no destination, hence the any matcher
    // above.
    EXPECT_EQ(everywhere.addRules.at(0).app, flurbnax);
}

TEST(RulePlans, RulesGoAppsFirstThenDestinations) {
    const std::string company = companyWithThreeSuffixes();
    const auto suffixes = tolva::CommandInterpreter::brandSuffixes(company);
    ASSERT_GE(suffixes.size(), 3u);
    // The word "chat" is in both names, so the order matches two apps.
    const Desk desk{.seen = {app("/usr/bin/chat-one", "chat.one"), app("/usr/bin/chat-two", "chat.two")}};
    const auto plan = planOf(desk.plan(Action::deny, "chat", company));
    ASSERT_EQ(plan.addRules.size(), 2 * suffixes.size());
    // Apps are the outer loop and destinations the inner one. With three suffixes, rules 0 to 2
    // belong to the first app and 3 to 5 to the second, so suffixes.size() + i is the second app's
    // rule for the same domain.
    for (std::size_t i = 0; i < suffixes.size(); ++i) {
        EXPECT_EQ(plan.addRules[i].app, desk.seen[0]);
        EXPECT_EQ(plan.addRules[i].remote, RemoteMatcher::domain(suffixes[i]));
        EXPECT_EQ(plan.addRules[suffixes.size() + i].app, desk.seen[1]);
    }
}

}  // namespace
}  // namespace sentora
