/*
 * Checks how a FirewallCommand becomes a plan that can be shown and carried out: its summary, its
 * detail lines and the field that holds the change. Commands go through describe with fixed
 * surroundings, and planOf unwraps the outcome, which may instead be a NotUnderstood. The last
 * test covers activity profiles, which take another route through profilePlan and depend on the
 * running profile, the focus setup, the locale and the time zone.
 */
#include <gtest/gtest.h>

#include "commands/PlanDescriptions.h"
#include "security/SecurityLevel.h"
#include "shields/Shield.h"

namespace sentora {
namespace {

using tolva::FirewallCommand;
using tolva::Shield;
using Plan = CommandCenter::Plan;

// The request text and the true after it come back as plan.request and plan.usedAI. Candidates and
// stored rules are empty, so a rule order finds no known app here; only safariOnly, the current
// state of single-browser mode, varies between the tests.
CommandCenter::Outcome describe(const FirewallCommand& command, bool safariOnly = false) {
    return PlanDescriptions::describe(command, "the order", true, std::nullopt,
                                      {.safariOnly = safariOnly, .rules = {.candidates = {}, .rules = {}, .now = {}}});
}

// A helper that returns a value cannot use ASSERT, so a wrong outcome is recorded as a failure and
// an empty Plan is returned. The caller's next checks then run on that instead of a null pointer.
Plan planOf(const CommandCenter::Outcome& outcome) {
    const auto* plan = std::get_if<Plan>(&outcome);
    EXPECT_NE(plan, nullptr);
    return plan ? *plan : Plan{};
}

TEST(PlanDescriptions, EachCommandHasItsSummaryDetailsAndChange) {
    using Mode = FirewallCommand::OperatingMode;
    // Shared by both gambling rows, since a shield's details are the same whether it is turned on
    // or off.
    const std::string shieldLine =
        "In every app and browser on this computer. Parental Controls shows the list it uses.";
    struct Case {
        FirewallCommand command;
        std::string summary;
        std::vector<std::string> details;
        // A predicate and not an expected value, because each kind of command sets a different
        // member of Plan.
        std::function<bool(const Plan&)> changes;
    };
    // Titles and summaries of levels are taken from the same functions the product uses, while the
    // other wording is spelled out and pinned. Details are not symmetric: turning the kill switch
    // on is explained and turning it off is not, whereas for protection it is the pause that gets
    // the explanation. For a page, the change is a pair of the address and whether to block it.
    const Case cases[] = {
        {FirewallCommand::securityLevel(tolva::SecurityLevel::paranoid),
         "Switch to " + tolva::title(tolva::SecurityLevel::paranoid) + " mode",
         {tolva::summary(tolva::SecurityLevel::paranoid)},
         [](const Plan& p) { return p.security == tolva::SecurityLevel::paranoid; }},
        {FirewallCommand::mode(Mode::autopilot),
         "Use Vigila Pilot mode",
         {},
         [](const Plan& p) { return p.mode == Mode::autopilot; }},
        {FirewallCommand::mode(Mode::silentAllow),
         "Use Silent – allow mode",
         {},
         [](const Plan& p) { return p.mode == Mode::silentAllow; }},
        {FirewallCommand::killSwitch(true),
         "Turn on the kill switch",
         {"New internet connections are refused; your local network keeps working."},
         [](const Plan& p) { return p.killSwitch == true; }},
        {FirewallCommand::killSwitch(false),
         "Turn off the kill switch",
         {},
         [](const Plan& p) { return p.killSwitch == false; }},
        {FirewallCommand::firewall(true), "Turn protection on", {}, [](const Plan& p) { return p.firewall == true; }},
        {FirewallCommand::firewall(false),
         "Pause protection (observe only)",
         {"Connections stay visible but nothing is blocked or asked."},
         [](const Plan& p) { return p.firewall == false; }},
        {FirewallCommand::shield(Shield::gambling, true),
         "Turn on Gambling Shield",
         {"Betting, casino and lottery sites.", shieldLine},
         [](const Plan& p) { return p.shield == Shield::gambling && p.shieldOn; }},
        {FirewallCommand::shield(Shield::gambling, false),
         "Turn off Gambling Shield",
         {"Betting, casino and lottery sites.", shieldLine},
         [](const Plan& p) { return p.shield == Shield::gambling && !p.shieldOn; }},
        {FirewallCommand::childSafety(true),
         "Turn on Child Safety First",
         {"Adult, gambling, drug and game sites are blocked, and only Firefox ESR can go online."},
         [](const Plan& p) { return p.childSafety == true; }},
        {FirewallCommand::childSafety(false),
         "Turn off Child Safety First",
         {},
         [](const Plan& p) { return p.childSafety == false; }},
        {FirewallCommand::safariOnly(true),
         "Let only Firefox ESR go online",
         {"Chrome, Chromium, Firefox, Edge, Brave, Opera, Vivaldi and Tor Browser are blocked."},
         [](const Plan& p) { return p.safariOnly == true; }},
        {FirewallCommand::safariOnly(false),
         "Let every browser go online",
         {},
         [](const Plan& p) { return p.safariOnly == false; }},
        {FirewallCommand::blockPage("youtube.com/shorts", true),
         "Block the page youtube.com/shorts",
         {"Everything under this address is blocked; the rest of the site stays open.",
          "In the browsers with Vigila's extension. Parental Controls › Blocked pages lists it."},
         [](const Plan& p) { return p.page == std::pair<std::string, bool>("youtube.com/shorts", true); }},
        {FirewallCommand::blockPage("youtube.com/shorts", false),
         "Unblock the page youtube.com/shorts",
         {},
         [](const Plan& p) { return p.page == std::pair<std::string, bool>("youtube.com/shorts", false); }},
    };
    // Every row runs with single-browser mode off, the default of describe.
    for (const auto& c : cases) {
        const Plan plan = planOf(describe(c.command));
        EXPECT_EQ(plan.summary, c.summary);
        EXPECT_EQ(plan.details, c.details) << c.summary;
        EXPECT_TRUE(c.changes(plan)) << c.summary;
        EXPECT_EQ(plan.request, "the order");
        EXPECT_TRUE(plan.usedAI);
        // None of these commands works through rules, so a plan that also added or removed some
        // would do more than its summary says.
        EXPECT_TRUE(plan.addRules.empty() && plan.removeRuleIDs.empty());
    }
}

TEST(PlanDescriptions, AllowingAnotherBrowserLiftsSingleBrowserModeWhileItIsOn) {
    // The same order is described twice with only the mode changed, so the difference in outcome
    // comes from the current state and not from the command.
    const auto allowChrome = FirewallCommand::rule(tolva::Action::allow, "Chrome", std::nullopt);
    EXPECT_EQ(planOf(describe(allowChrome, true)).summary, "Let every browser go online");
    // safariOnly is optional: false means "turn it off", while an unset value would mean "leave it
    // alone" and would fail this comparison.
    EXPECT_EQ(planOf(describe(allowChrome, true)).safariOnly, false);
    // Off, it is an ordinary rule order (and no app called Chrome is known here).
    EXPECT_TRUE(std::holds_alternative<CommandCenter::NotUnderstood>(describe(allowChrome, false)) ||
                !planOf(describe(allowChrome, false)).addRules.empty());
    // Blocking one is a rule order whatever the mode (here one that names nothing known).
    const auto blocked = describe(FirewallCommand::rule(tolva::Action::deny, "Chrome", std::nullopt), true);
    // Read with get_if and not planOf, because a refusal is an acceptable outcome here. The check
    // fails only for a plan that touches safariOnly.
    const auto* plan = std::get_if<Plan>(&blocked);
    EXPECT_TRUE(!plan || !plan->safariOnly.has_value());
}

TEST(PlanDescriptions, StartsAndEndsActivityProfiles) {
    using tolva::ActivityIntent;
    using tolva::ActivityProfile;
    const QTimeZone utc(QByteArrayLiteral("UTC"));
    // Locale and zone are fixed so that the clock time in a summary does not depend on the machine
    // running the test. Later contexts are copies of this one with a single field changed.
    const PlanDescriptions::ActivityContext idle{.running = std::nullopt,
                                                 .focusShortcutsReady = false,
                                                 .locale = QLocale(QLocale::English, QLocale::UnitedKingdom),
                                                 .zone = utc};
    // Stopping with nothing running is answered with a message and not with an empty plan.
    // std::get throws if a plan comes back, which also fails the test.
    EXPECT_EQ(
        std::get<CommandCenter::NotUnderstood>(PlanDescriptions::profilePlan(ActivityIntent::stop(), "stop", idle))
            .text,
        "No profile is running right now.");

    auto running = idle;
    running.running = ActivityProfile::focus;
    const Plan end = planOf(PlanDescriptions::profilePlan(ActivityIntent::stop(), "stop", running));
    EXPECT_EQ(end.summary, "End " + tolva::title(ActivityProfile::focus));
    EXPECT_EQ(end.details,
              (std::vector<std::string>{"Your previous profile, mode and Vigila Pilot setting come back."}));
    // The plan carries the intent itself, so whoever carries it out needs nothing from the summary
    // text.
    EXPECT_EQ(end.activity, ActivityIntent::stop());
    // Unlike describe, profilePlan is not told whether a model was used, and its plans report
    // false.
    EXPECT_FALSE(end.usedAI);

    const auto focus = ActivityIntent::start(ActivityProfile::focus);
    // The second detail line below is expected only because this profile uses the shortcut.
    // Asserting it first makes a change to that premise fail here, and not as a puzzling count of
    // details.
    ASSERT_TRUE(tolva::usesFocusShortcut(ActivityProfile::focus));
    const Plan start = planOf(PlanDescriptions::profilePlan(focus, "focus time", idle));
    EXPECT_EQ(start.summary, "Start " + tolva::title(ActivityProfile::focus) + " until you stop it");
    // Stops the test before the two indexed reads below if a line is missing.
    ASSERT_EQ(start.details.size(), 2u);
    EXPECT_EQ(start.details[0], tolva::summary(ActivityProfile::focus));
    EXPECT_EQ(start.details[1], "Focus needs two programs first (Protection › What are you doing?).");
    auto ready = idle;
    ready.focusShortcutsReady = true;
    // With the shortcuts ready the line about missing programs disappears and only the profile's
    // own summary is left.
    EXPECT_EQ(planOf(PlanDescriptions::profilePlan(focus, "focus time", ready)).details.size(), 1u);

    // 2023-11-14 18:30 UTC.
    const auto until = ActivityIntent::start(ActivityProfile::work, tolva::Date{1'699'986'600});
    // The end time is written with the context's zone and locale: 18:30 UTC stays 18:30, and
    // British English uses the 24-hour clock. Another zone or locale would change this text.
    EXPECT_EQ(planOf(PlanDescriptions::profilePlan(until, "work", idle)).summary,
              "Start " + tolva::title(ActivityProfile::work) + " until 18:30");
}

}  // namespace
}  // namespace sentora
