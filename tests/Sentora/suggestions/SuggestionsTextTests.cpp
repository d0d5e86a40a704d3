/*
 * Checks the wording, row order and button choices that SuggestionsText derives from plain data,
 * with no window or running filter involved. Each test fills in settings, habits, decisions, a
 * host or a flag by hand, passes them to the functions under test and compares what comes back.
 * The tests share no state, so they can run in any order. Strings are matched whole or by their
 * beginning; in the second case the rest can be reworded without breaking a test.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "connections/HostSummary.h"
#include "locale/Locale.h"
#include "suggestions/SuggestionsText.h"

namespace sentora {
namespace {

TEST(SuggestionsText, TheHeaderSaysHowNewConnectionsAreDecided) {
    struct Case {
        bool autopilot, prompts, defaultAllow;
        std::string begins;
    };
    // The first and last rows give the filter the same values, so the autopilot alone makes their
    // sentences differ. With autopilot and prompts both off, the default action picks between
    // allowed and blocked.
    const Case cases[] = {
        {true, false, false, "Vigila Pilot is on"},
        {false, true, false, "Vigila asks you about new connections."},
        {false, false, true, "Quiet mode: new connections are allowed"},
        {false, false, false, "Quiet mode: new connections are blocked"},
    };
    for (const auto& c : cases) {
        AppSettings app;
        app.autopilot = c.autopilot;
        tolva::FilterSettings filter;
        filter.promptsEnabled = c.prompts;
        filter.defaultAllow = c.defaultAllow;
        EXPECT_TRUE(SuggestionsText::headerSentence(app, filter).starts_with(c.begins)) << c.begins;
    }
    // The flag chip has a noun that follows the count, so both one and two are tried.
    EXPECT_EQ(SuggestionsText::reviewChip(1), "1 to review");
    EXPECT_EQ(SuggestionsText::flagChip(1), "1 agent flag");
    EXPECT_EQ(SuggestionsText::flagChip(2), "2 agent flags");
}

TEST(SuggestionsText, HabitsWithAPolicyMostDecidedFirst) {
    using Policy = tolva::ConceptHabit::Policy;
    // Updates has 5 decisions and telemetry 2, so updates must come first. Ads has a decision too
    // but no policy, so it must give no row.
    const std::map<tolva::HostConcept, tolva::ConceptHabit> habits = {
        {tolva::HostConcept::telemetry,
         {.blockedCount = 2, .allowedCount = 0, .examples = {"a.example", "b.example"}, .policy = Policy::block}},
        {tolva::HostConcept::ads, {.blockedCount = 1, .allowedCount = 0, .policy = Policy::none}},
        {tolva::HostConcept::updates, {.blockedCount = 0, .allowedCount = 5, .policy = Policy::allow}},
    };
    const auto rows = SuggestionsText::habitRows(habits);
    // Stops the test on a wrong count, because the lines below index rows[0] and rows[1].
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].hostConcept, tolva::HostConcept::updates);
    EXPECT_FALSE(rows[0].blocks);
    // Examples follow the count only when the habit has some: updates has none, telemetry names
    // two.
    EXPECT_EQ(rows[0].detail, "5 decisions");
    EXPECT_TRUE(rows[1].blocks);
    EXPECT_EQ(rows[1].detail, "2 decisions, like a.example, b.example");
    EXPECT_TRUE(rows[1].title.starts_with("You block ")) << rows[1].title;
    // When no habit has a policy the result is an empty list, not a row without a statement.
    EXPECT_TRUE(SuggestionsText::habitRows({{tolva::HostConcept::ads, {.policy = Policy::none}}}).empty());
}

TEST(SuggestionsText, ConfidenceAndLearningAreWholePercentsCutDown) {
    Autopilot::Entry entry;
    // For an allow, the confidence is what pDeny leaves over: 1 - 0.0421 = 0.9579, cut down to 95
    // where rounding would give 96.
    entry.decision = {.choice = tolva::AutopilotDecision::Choice::allow, .pDeny = 0.0421, .reasons = {}, .habit = {}};
    EXPECT_EQ(SuggestionsText::decisionRow(entry).confidence, 95);
    // For a deny, pDeny counts directly: 99.9 is cut down to 99, where rounding would claim full
    // certainty.
    entry.decision.choice = tolva::AutopilotDecision::Choice::deny;
    entry.decision.pDeny = 0.999;
    // The whole row is compared, so the fields not named here must keep their defaults for an
    // entry that holds nothing but a decision.
    EXPECT_EQ(SuggestionsText::decisionRow(entry), (SuggestionsText::DecisionRow{.blocked = true, .confidence = 99}));

    // Rounded, 0.999 would read as 100% done while the agent is still learning. The second
    // argument shows only in the sentence for a finished baseline.
    EXPECT_EQ(SuggestionsText::agentState(0.999, false), "Learning: 99% done");
    EXPECT_EQ(SuggestionsText::agentState(0, true), "Learning: 0% done");
    EXPECT_EQ(SuggestionsText::agentState(1, false), "Baseline ready — watching for new destinations");
    EXPECT_EQ(SuggestionsText::agentState(1, true),
              "Baseline ready — new destinations are blocked until you allow them");
}

// A card that only asks for a look opens its details with its primary button; blocking is
// offered first where it is the safe choice, and never for an allowed destination.
TEST(SuggestionsText, TheCardsButtonsFollowTheSuggestedAction) {
    using tolva::SuggestionAction;
    struct Case {
        SuggestionAction action;
        bool expanded;
        SuggestionsText::CardButtons buttons;
    };
    // Review appears twice because its primary button toggles the details: expanding turns
    // "Review" into "Hide" and leaves the other button alone. Only the block row pairs its primary
    // button with "Allow" instead of "Ignore".
    const Case cases[] = {
        {SuggestionAction::block, false, {"Block", "Blocking is the safe choice", true, "Allow"}},
        {SuggestionAction::createRule, false, {"Create rule", "Create rule", false, "Ignore"}},
        {SuggestionAction::review, false, {"Review", "Review", false, "Ignore"}},
        {SuggestionAction::review, true, {"Hide", "Hide", false, "Ignore"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SuggestionsText::cardButtons(c.action, c.expanded), c.buttons) << c.buttons.primaryTitle;
    }
}

// The details name how it was decided (an absent verdict reads as allowed), the company only when
// known, and the menus offer a website only where there is one.
TEST(SuggestionsText, DetailsAndMenusSayWhatTheAnswerCovers) {
    HostSummary named;
    named.app = tolva::AppIdentity{.signingID = "org.mozilla.firefox", .teamID = "flatpak", .path = "/app/bin/firefox"};
    named.host = "cdn.example.co.uk";
    named.ip = "198.51.100.4";
    named.port = 443;
    named.proto = tolva::NetProto::tcp;
    named.brand = tolva::Brand{.name = "Example"};
    const auto rows = SuggestionsText::detailRows(named);
    // The rows are host, address, decision and company, in this order.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].value, "cdn.example.co.uk");
    EXPECT_EQ(rows[1].value, "198.51.100.4 · TCP 443");
    EXPECT_EQ(rows[2].value, "Allowed by default, no rule matched");
    EXPECT_EQ(rows[3].value, "Example");
    // The wildcard must keep three labels here: co.uk is a public suffix, so taking just the last
    // two would cover unrelated sites.
    EXPECT_EQ(SuggestionsText::scopeItems(named, false),
              (SuggestionsText::ScopeItems{"Allow cdn.example.co.uk", "Allow any *.example.co.uk",
                                           "Allow all connections for firefox"}));

    // The copy keeps the app, address and port, so the differences below come from the four fields
    // changed here.
    HostSummary nameless = named;
    nameless.host.reset();
    nameless.brand.reset();
    nameless.verdict = tolva::Action::deny;
    nameless.proto = tolva::NetProto::udp;
    const auto bare = SuggestionsText::detailRows(nameless);
    // The company row disappears with the brand, while the host row stays and falls back to the
    // address.
    ASSERT_EQ(bare.size(), 3u);
    EXPECT_EQ(bare[0].value, "198.51.100.4");
    EXPECT_EQ(bare[1].value, "198.51.100.4 · UDP 443");
    EXPECT_EQ(bare[2].value, "Blocked by default, no rule matched");
    // The empty middle string stands for the website item that a bare address cannot have.
    EXPECT_EQ(SuggestionsText::scopeItems(nameless, true),
              (SuggestionsText::ScopeItems{"Block 198.51.100.4", "", "Block all connections for firefox"}));
}

TEST(SuggestionsText, AFlagReadsByWhatHappenedAndAsksInTheMatchingOrder) {
    // The flag's date and the current time are the same fixed instant, so the age in the status
    // does not depend on the machine's clock.
    const tolva::Date now{1'700'000'000};
    tolva::AgentFlag flag{.id = tolva::UUID::random(),
                          .agent = {"crush", "Crush"},
                          .signal = tolva::AgentSignal::newDestination("new.example"),
                          .destination = "api.new.example",
                          .bytesSent = 48'000,
                          .date = now};
    const auto locale = tolva::Locale("en_US");
    const auto shown = SuggestionsText::flagRow(flag, std::nullopt, now, locale);
    EXPECT_EQ(shown.symbol, "arrow.up.forward.circle");
    EXPECT_FALSE(shown.danger);
    // Sizes count in thousands: 48'000 bytes read as 48.0 kB, where units of 1024 would give 46.9.
    // The age after the dot is left open.
    EXPECT_TRUE(shown.status.starts_with("48.0 kB · ")) << shown.status;
    EXPECT_EQ(std::pair(shown.blockTitle, shown.approveFirst), std::pair(std::string("Block"), false));

    // The same flag is reused, so bytesSent is still 48'000 when the status below is expected to
    // leave the size out.
    flag.signal = tolva::AgentSignal::uploadSpike(30'000'000, 1'000'000);
    flag.blocked = true;
    const auto spike = SuggestionsText::flagRow(flag, "Crush uploaded a large file.", now, locale);
    EXPECT_EQ(spike.symbol, "arrow.up.circle.fill");
    EXPECT_TRUE(spike.danger);
    EXPECT_EQ(spike.text, "Crush uploaded a large file.");
    EXPECT_EQ(spike.status.find("kB"), std::string::npos) << spike.status;
    // Once the destination is blocked, allowing is the answer that changes something, so it comes
    // first and the other button confirms the present state.
    EXPECT_EQ(std::tuple(spike.approveTitle, spike.blockTitle, spike.approveFirst),
              std::tuple(std::string("Allow"), std::string("Keep blocked"), true));
}

TEST(SuggestionsText, ADecisionsConfidenceIsALocalPercent) {
    const auto locale = tolva::Locale("en_US");
    // Both ends of the range are tried: 0 must still be written out, and 100 is already a
    // percentage that must not be scaled again to 10,000%.
    EXPECT_EQ(SuggestionsText::decisionDetail({.confidence = 0, .reason = "why"}, locale), "0% sure · why");
    EXPECT_EQ(SuggestionsText::decisionDetail({.confidence = 100, .reason = "why"}, locale), "100% sure · why");
}

}  // namespace
}  // namespace sentora
