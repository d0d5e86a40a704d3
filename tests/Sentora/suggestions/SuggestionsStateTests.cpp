/*
 * Checks the suggestions page from its inputs to what the views read: header chips, cards,
 * automatic decisions, agent flags, agents and the quick review. Flow events go into the
 * connection store, the autopilot or the agent watch, the page turns them into rows and texts, and
 * answers given by row number come back as stored rules, learned examples or removed flags. The
 * page, the agent watch and the rule store share one manual clock, so time moves only when a test
 * advances it. The last test exercises the row model alone, without the page.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "autopilot/AgentWatch.h"
#include "autopilot/AutopilotFixture.h"
#include "security/SecurityPolicy.h"
#include "suggestions/SuggestionsState.h"

namespace sentora {
namespace {

// A blocked flow that carries this rule's identifier is what the tests use to make the agent watch
// raise a flag.
const tolva::UUID guardRule = tolva::SecurityPolicy::ruleID(tolva::SecurityPolicy::Reason::agentNewDestination);

// The page over real stores, a real autopilot and agent watch, on the rule store's manual clock.
struct PageFixture : AutopilotFixture {
    // Members are destroyed in reverse order, so the page, declared last, goes before the agent
    // watch and the services it was given as plain pointers.
    FakeIntelService intel{rules.journal, *rules.store};
    FakeAIEngine ai{rules.journal};
    std::unique_ptr<AgentWatch> agents;
    SuggestionsState page;

    explicit PageFixture(bool autopilotOn = false) : AutopilotFixture(autopilotOn) {
        agents = std::make_unique<AgentWatch>(AgentWatch::Services{rules.store.get(), &ai}, rules.clock,
                                              FakeAgentWatch::noProcessTree());
        page.setReduceMotion(true);
        page.setConnections(&connections.store);
        page.setRules(rules.store.get());
        page.setIntel(&intel);
        page.setAutopilot(autopilot.get());
        page.setAgentWatch(agents.get());
        page.setScheduler(&rules.clock);
    }
    // `count` destinations of an unsigned tool, the last one newest and so first in the list.
    void suggest(int count) {
        for (int i = 0; i < count; ++i) {
            auto event = flowEvent({.app = "tool",
                                    .host = "host" + std::to_string(i) + ".example",
                                    .ip = "198.51.100." + std::to_string(i + 1),
                                    .verdict = tolva::Action::allow,
                                    .at = 1'700'000'000.0 + i});
            // Without a signing identifier the app is classified as unsigned, and that is what
            // gives these cards Block as their primary button.
            event.app.signingID.reset();
            // Each flow is stored by its own call, so the page hears of every destination
            // separately; the header test counts on that.
            connections.store.ingest(std::vector{event});
        }
    }
    // The host has to differ between calls where a test wants several flags, which is why the
    // loops below number it.
    void flag(const std::string& host, const std::string& agent = "crush") {
        std::vector<tolva::FlowEvent> batch{
            flowEvent({.kind = tolva::FlowEvent::Kind::blocked, .app = agent, .host = host, .rule = guardRule})};
        agents->observe(batch);
    }
    // cards() is not const, so the cast lets this const helper read the model. The row is the
    // current position, which shifts as soon as a card above it is answered.
    QVariantMap card(int row) const {
        auto* model = static_cast<SuggestionRows*>(const_cast<SuggestionsState&>(page).cards());
        return model->data(model->index(row), SuggestionRows::CardRole).toMap();
    }
};

// The chips are empty at zero and use the singular at one, and the review is offered from two
// suggestions on. One suggestion with one flag offers none, so flags do not count towards the two.
TEST(SuggestionsState, TheHeaderCountsSuggestionsAndFlagsAndOffersAReviewOfTwo) {
    struct Case {
        int suggestions, flags;
        const char* reviewChip;
        const char* flagChip;
        bool review;
    };
    const Case cases[] = {
        {0, 0, "", "", false},
        {1, 1, "1 to review", "1 agent flag", false},
        {2, 2, "2 to review", "2 agent flags", true},
    };
    for (const auto& c : cases) {
        PageFixture f;
        // The spy is in place before the first event, otherwise early changes would be missed. The
        // count is a lower bound, because one event may change the header more than once.
        QSignalSpy header(&f.page, &SuggestionsState::headerChanged);
        f.suggest(c.suggestions);
        for (int i = 0; i < c.flags; ++i) f.flag("h" + std::to_string(i) + ".example");
        EXPECT_EQ(f.page.reviewChip().toStdString(), c.reviewChip);
        EXPECT_EQ(f.page.flagChip().toStdString(), c.flagChip);
        EXPECT_EQ(f.page.quickReviewOffered(), c.review);
        // Each new suggestion and flag reached the header.
        EXPECT_GE(header.count(), c.suggestions + c.flags);
    }
    // A separate fixture, since the autopilot's state is chosen on construction.
    PageFixture pilot(true);
    EXPECT_TRUE(pilot.page.pilotOn());
    EXPECT_TRUE(pilot.page.headerSentence().startsWith("Vigila Pilot is on"));
}

// An unverified app's card blocks with its primary button; a newcomer's opens its details and is
// ignored with the other. Answered cards leave the list without the others being rebuilt.
TEST(SuggestionsState, CardsAnswerAsTheirSuggestionSays) {
    PageFixture f;
    f.suggest(3);
    ASSERT_EQ(f.page.suggestionCount(), 3);
    auto* model = static_cast<SuggestionRows*>(f.page.cards());
    // The spies start once the three cards are listed, so they count only what the answers cause.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    EXPECT_EQ(f.card(0).value("primaryTitle").toString(), "Block");
    EXPECT_EQ(f.card(0).value("secondaryTitle").toString(), "Allow");

    f.page.primary(0);  // host2, the newest
    ASSERT_EQ(f.rules.stored().size(), 1u);
    EXPECT_EQ(f.rules.stored()[0].action, tolva::Action::deny);
    EXPECT_EQ(f.rules.stored()[0].remote, tolva::RemoteMatcher::host("host2.example"));
    EXPECT_EQ(f.page.suggestionCount(), 2);
    EXPECT_EQ(removed.count(), 1);

    // Row 0 is now host1, because answering host2 moved the others up by one.
    f.page.secondary(0);  // host1: allowed for its server
    ASSERT_EQ(f.rules.stored().size(), 2u);
    EXPECT_EQ(f.autopilot->model().learnedExamples, 2);

    // The remaining card, host0, is blocked with the scope "app", which has to store the any
    // matcher; the two earlier rules name single hosts, so exactly one rule matches the count
    // below.
    f.page.answer(0, true, "app");
    ASSERT_EQ(f.rules.stored().size(), 3u);
    EXPECT_EQ(std::ranges::count(f.rules.stored(), tolva::RemoteMatcher::any(), &tolva::Rule::remote), 1);
    EXPECT_EQ(f.page.suggestionCount(), 0);
    EXPECT_EQ(resets.count(), 0);

    // A signed app's destination without a company asks for a look.
    f.connections.ingest({{.app = "helper",
                           .team = "flatpak",
                           .host = "cdn.example.co.uk",
                           .ip = "198.51.100.9",
                           .verdict = tolva::Action::allow}});
    // The team makes this app a signed one, and the flow brings no brand or threat verdict, so the
    // card falls to Review. Its site button takes the website above the public suffix co.uk, hence
    // example.co.uk.
    ASSERT_EQ(f.page.suggestionCount(), 1);
    EXPECT_EQ(f.card(0).value("primaryTitle").toString(), "Review");
    EXPECT_EQ(f.card(0).value("allow").toMap().value("site").toString(), "Allow any *.example.co.uk");
    // On a Review card the primary button only toggles the details. The card stays in the list and
    // its title becomes Hide.
    f.page.primary(0);
    EXPECT_TRUE(f.card(0).value("expanded").toBool());
    EXPECT_EQ(f.card(0).value("primaryTitle").toString(), "Hide");
    // Here the secondary button ignores instead of allowing, so the card leaves while rules and
    // learned examples both stay at three.
    f.page.secondary(0);
    EXPECT_EQ(f.page.suggestionCount(), 0);
    EXPECT_EQ(f.rules.stored().size(), 3u);
    EXPECT_EQ(f.autopilot->model().learnedExamples, 3);
}

// The page must not drop a card whose rule was never stored, or the user would take the
// destination as settled.
TEST(SuggestionsState, ARuleThatCannotBeStoredKeepsTheCardAndSaysWhy) {
    PageFixture f;
    f.suggest(1);
    RuleStore withoutDatabase(RuleStore::Opened{}, RuleStore::Machine{}, f.rules.clock);
    // A second page is wired by hand to the fixture's services, with only the rule store replaced.
    // The suggestion therefore exists as usual and just the storing fails.
    SuggestionsState page;
    page.setConnections(&f.connections.store);
    page.setRules(&withoutDatabase);
    page.setIntel(&f.intel);
    page.setAutopilot(f.autopilot.get());
    page.setAgentWatch(f.agents.get());
    page.setScheduler(&f.rules.clock);
    QSignalSpy status(&page, &SuggestionsState::statusChanged);
    page.primary(0);
    EXPECT_EQ(page.suggestionCount(), 1);
    EXPECT_TRUE(page.status().contains("host0.example")) << page.status().toStdString();
    EXPECT_GE(status.count(), 1);
}

// The newest 50 automatic decisions and 10 flags are listed; undo takes back the row's own.
TEST(SuggestionsState, TheSectionsListTheNewestDecisionsAndFlags) {
    PageFixture f(true);
    f.rememberSimilar(true);
    // Every flow goes to its own destination, so each gets its own log entry and its own rule: 60
    // of both, of which the page lists d59 down to d10.
    for (int i = 0; i < 60; ++i) f.decide(curlFlow("d" + std::to_string(i) + ".example"));
    for (int i = 0; i < 12; ++i) f.flag("f" + std::to_string(i) + ".example");
    const auto decisions = f.page.decisions();
    ASSERT_EQ(decisions.size(), 50);
    EXPECT_TRUE(decisions[0].toMap().value("title").toString().endsWith("d59.example"));
    EXPECT_TRUE(decisions[0].toMap().value("blocked").toBool());
    EXPECT_EQ(f.page.flags().size(), 10);

    // Undo maps the listed row back to its log entry. Row 0 is d59, so d58 moves to the top, and
    // the log and the rules both drop from 60 to 59.
    f.page.undo(0);
    EXPECT_EQ(f.autopilot->log().size(), 59u);
    EXPECT_TRUE(f.page.decisions()[0].toMap().value("title").toString().endsWith("d58.example"));
    EXPECT_EQ(f.rules.stored().size(), 59u);

    // The watch holds all 12 flags though the page lists 10. Blocking and approving each settle
    // the flag in row 0, so the number goes to 11 and then 10.
    f.page.blockFlag(0);
    EXPECT_EQ(f.agents->flags().size(), 11u);
    f.page.approveFlag(0);
    EXPECT_EQ(f.agents->flags().size(), 10u);
}

// Agents by name, each with where its learning stands; ready agents say what the mode does.
TEST(SuggestionsState, AgentsAreListedByNameWithTheirLearning) {
    PageFixture f;
    EXPECT_FALSE(f.page.agentsShown());
    // opencode comes first in the batch and Crush first in the list, which shows that the order
    // follows the name and not the arrival.
    std::vector<tolva::FlowEvent> batch{flowEvent({.app = "opencode", .host = "a.example"}),
                                        flowEvent({.app = "crush", .host = "a.example"})};
    f.agents->observe(batch);
    ASSERT_TRUE(f.page.agentsShown());
    auto agents = f.page.agents();
    ASSERT_EQ(agents.size(), 2);
    EXPECT_EQ(agents[0].toMap().value("name").toString(), "Crush");
    EXPECT_EQ(agents[0].toMap().value("art").toString(), "AgentCrush");
    EXPECT_EQ(agents[1].toMap().value("state").toString(), "Learning: 0% done");

    // The clock moves by exactly one learning period, so this also checks that the baseline is
    // ready at the limit itself and not only beyond it.
    f.rules.clock.advance(tolva::AgentBaseline::learningPeriod);
    f.agents->observe(batch);
    // Created after the second observation, the spy can count only what the change of security
    // level brings. That change is made in the rule store, so the page has to pick it up from
    // there.
    QSignalSpy changed(&f.page, &SuggestionsState::agentsChanged);
    f.rules.store->editFilterSettings([](tolva::FilterSettings& s) { s.securityLevel = tolva::SecurityLevel::agent; });
    EXPECT_GE(changed.count(), 1);
    EXPECT_TRUE(f.page.agentMode());
    EXPECT_TRUE(f.page.agents()[0].toMap().value("ready").toBool());
    EXPECT_EQ(f.page.agents()[0].toMap().value("state").toString(),
              "Baseline ready — new destinations are blocked until you allow them");
}

// Allowed, blocked and skipped cards: two rules for their servers, two lessons, one card left;
// closing leaves no review behind.
TEST(SuggestionsState, TheQuickReviewAnswersEachCardForItsServer) {
    PageFixture f;
    f.suggest(3);
    f.page.startQuickReview();
    ASSERT_NE(f.page.review(), nullptr);
    ASSERT_EQ(f.page.reviewCards().size(), 3);
    EXPECT_EQ(f.page.reviewCards()[0].toMap().value("appName").toString(), "tool");
    EXPECT_TRUE(f.page.reviewCards()[0].toMap().value("suggestsBlock").toBool());
    // A skip uses up its card just as an answer does, so three calls finish three cards although
    // only two rules are stored.
    f.page.review()->allow();
    f.page.review()->block();
    f.page.review()->skip();
    EXPECT_TRUE(f.page.review()->finished());
    ASSERT_EQ(f.rules.stored().size(), 2u);
    EXPECT_EQ(f.rules.stored()[0].remote.kind(), tolva::RemoteMatcher::Kind::host);
    EXPECT_EQ(f.autopilot->model().learnedExamples, 2);
    EXPECT_EQ(f.page.suggestionCount(), 1);

    // Watching from here leaves out the signals from starting and answering, so the single one
    // counted belongs to the closing.
    QSignalSpy closed(&f.page, &SuggestionsState::reviewChanged);
    f.page.closeReview();
    EXPECT_EQ(f.page.review(), nullptr);
    EXPECT_TRUE(f.page.reviewCards().isEmpty());
    EXPECT_EQ(closed.count(), 1);
}

// New destinations come in on top and answered ones leave without the views rebuilding what stays;
// any other change of order rebuilds them.
TEST(SuggestionRows, RowsGoAndComeOnTopInPlace) {
    SuggestionRows rows;
    // Rows are told apart by their key, the app together with the remote. The app is the same
    // throughout, so the letters alone identify them.
    const auto keyed = [](std::vector<std::string> remotes) {
        std::vector<SuggestionRows::Row> made;
        for (auto& remote : remotes) made.push_back({.key = {"app", std::move(remote)}});
        return made;
    };
    // The first fill happens before the spies exist and is not counted.
    rows.setRows(keyed({"a", "b", "c", "d"}));
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);

    // b and c are neighbours, so they leave as one removal rather than two.
    rows.setRows(keyed({"a", "d"}));
    EXPECT_EQ(removed.count(), 1);
    // x and y arrive together above a and d, which takes a single insertion.
    rows.setRows(keyed({"x", "y", "a", "d"}));
    EXPECT_EQ(inserted.count(), 1);
    auto expanded = keyed({"x", "y", "a", "d"});
    // Index 2 is a. The keys and their order stay the same, so only the data of that row is
    // reported as changed and the view keeps its delegates.
    expanded[2].expanded = true;
    rows.setRows(expanded);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(resets.count(), 0);

    // Taking out x and y would leave a before d. The swapped pair cannot be reached by removing
    // rows and adding on top, so the model resets once.
    rows.setRows(keyed({"d", "a"}));
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.rows()[0].key.remote, "d");
}

}  // namespace
}  // namespace sentora
