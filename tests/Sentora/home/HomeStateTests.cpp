/*
 * Tests the Home page's state together with the model's rules, connections, updater and database,
 * all driven by the fixture's manual scheduler. Flow events go in through the connection store or
 * the model's intake, and results are read from the state's properties, its signals, the stored
 * rules and the journal of what was sent. Several tests count signals, because the page is meant
 * to be told only of what changed. The final test stores traffic in a real file and compares the
 * page with sums that SQLite makes on its own.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QSignalSpy>
#include <algorithm>
#include <vector>

#include "database/TolvaDatabase.h"
#include "firewall/Firewall.h"
#include "home/HomeActions.h"
#include "home/HomeState.h"
#include "home/HomeSuggestions.h"
#include "home/WeekHeatMap.h"
#include "mainwindow/SnapshotSample.h"
#include "rules/RuleStore.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/PageServices.h"
#include "support/TemporaryFolder.h"
#include "support/TestDatabase.h"
#include "updates/UpdateStatusState.h"

namespace sentora {
namespace {

using Action = tolva::SecurityScore::Tip::Action;

// An allowed, just opened connection with a fresh id, from an app without a signing identity.
// Copying the result keeps the id, so a copy with another kind is a later report on the same
// connection, while a second call starts a new one.
tolva::FlowEvent unmatched(std::string ip, std::optional<std::string> host, tolva::Date at) {
    tolva::FlowEvent event;
    event.id = tolva::UUID::random();
    event.kind = tolva::FlowEvent::Kind::opened;
    event.timestamp = at;
    event.app.path = "/opt/tool/bin/tool";
    event.remoteHost = std::move(host);
    event.remoteIP = std::move(ip);
    event.remotePort = 443;
    event.verdict = tolva::Action::allow;
    return event;
}

// The order of the members matters: the model is made from the fixture while the members are being
// initialised, so the fixture has to stand before it.
struct HomeTest : ::testing::Test {
    ModelFixture fixture;
    AppModel& model = makeModel();
    std::vector<Page> opened;

    AppModel& makeModel() {
        // The database has to be in place before the model is made, since the model is built on
        // the fixture's services.
        fixture.services.database = tolva::testing::inMemoryDatabase();
        return fixture.make();
    }
    // Counts how often settings were sent since a position in the journal, which the caller notes
    // before acting.
    std::size_t sends(std::size_t since) const {
        const auto journal = fixture.journalSince(since);
        return static_cast<std::size_t>(std::ranges::count(journal, "link.settings"));
    }
    void see(std::vector<tolva::FlowEvent> events) { fixture.services.connections->ingest(events); }
    // Made on first use, like the model's.
    FakeIntelService& intel() {
        // Called for its effect: the fixture's pointer is filled only once the model has asked for
        // the service, and it is dereferenced next.
        model.intel();
        return *fixture.services.intel;
    }
};

TEST_F(HomeTest, EachTipDoesWhatItSays) {
    HomeActions actions(model.rules(), model.firewall(), [this](Page page) { opened.push_back(page); });
    auto& rules = *fixture.services.rules;
    // Prompts are switched off first, so that the autopilot tip has something to switch back on.
    auto silent = rules.filterSettings();
    silent.promptsEnabled = false;
    rules.applyFilterSettings(silent);

    auto mark = fixture.services.journal.size();
    actions.perform(Action::useAutopilot);
    EXPECT_TRUE(rules.appSettings().autopilot);
    EXPECT_TRUE(rules.filterSettings().promptsEnabled);
    // The database is read as well as the store in memory, which shows that the change was saved.
    EXPECT_TRUE(fixture.services.database->filterSettings()->promptsEnabled);
    EXPECT_TRUE(fixture.services.database->value<AppSettings>(AppSettings::storageKey)->value().autopilot);
    // The tip changes both the app settings and the filter settings, yet they are sent only once.
    EXPECT_EQ(sends(mark), 1u);

    mark = fixture.services.journal.size();
    actions.perform(Action::blockTelemetry);
    EXPECT_EQ(rules.filterSettings().securityLevel, tolva::SecurityLevel::paranoid);
    EXPECT_EQ(fixture.services.database->filterSettings()->securityLevel, tolva::SecurityLevel::paranoid);
    EXPECT_EQ(sends(mark), 1u);

    auto off = rules.appSettings();
    off.firewallEnabled = false;
    rules.applyAppSettings(off);
    // The firewall was switched off just before, and one action has to bring back both the app's
    // setting and the filter's enforcing.
    actions.perform(Action::resumeProtection);
    EXPECT_TRUE(rules.appSettings().firewallEnabled);
    EXPECT_TRUE(rules.filterSettings().enforcing);

    mark = fixture.services.journal.size();
    // These four actions open three pages between them, and none of them sends settings.
    for (auto action : {Action::enableFilter, Action::reviewSuggestions, Action::reviewUnsigned, Action::enableAI}) {
        actions.perform(action);
    }
    EXPECT_EQ(opened, (std::vector{Page::setup, Page::suggested, Page::suggested}));
    EXPECT_EQ(sends(mark), 0u);
}

TEST_F(HomeTest, ChoosingTheCurrentModeAgainStillStoresAndSends) {
    HomeState state;
    giveServices(state, model);
    // The mark is not taken again between the two choices, so the second count includes the first
    // send.
    const auto mark = fixture.services.journal.size();
    state.setSecurityLevel(static_cast<int>(tolva::SecurityLevel::home));
    EXPECT_EQ(sends(mark), 1u);
    state.setSecurityLevel(static_cast<int>(tolva::SecurityLevel::coffeeShop));
    EXPECT_EQ(state.level(), static_cast<int>(tolva::SecurityLevel::coffeeShop));
    EXPECT_EQ(fixture.services.database->filterSettings()->securityLevel, tolva::SecurityLevel::coffeeShop);
    EXPECT_EQ(sends(mark), 2u);
}

TEST_F(HomeTest, SuggestionFlagsFromTheDestinationAndItsApp) {
    auto& intel = this->intel();
    intel.malicious = {"10.0.0.9", "203.0.113.9"};
    intel.unusual = {"198.51.100.4"};
    HostSummary summary;
    summary.ip = "203.0.113.9";

    // The address is public and on the threat list, which is what makes the card suggest a block.
    auto flags = HomeSuggestions::flags(summary, intel);
    EXPECT_TRUE(flags.malicious);
    EXPECT_FALSE(flags.local);
    EXPECT_TRUE(flags.unsignedApp);  // no signing identity
    EXPECT_EQ(flags.count, 1);       // no open or blocked connection still counts one
    EXPECT_EQ(HomeSuggestions::card(summary, flags).action, tolva::SuggestionAction::block);

    // A threat list naming a private address does not force a block.
    summary.ip = "10.0.0.9";
    // Giving the app a signing identity removes the unsigned flag, so the change from block to
    // review has to come from the private address.
    summary.app.edit().signingID = "curl";
    flags = HomeSuggestions::flags(summary, intel);
    EXPECT_TRUE(flags.malicious && flags.local && !flags.unsignedApp);
    EXPECT_EQ(HomeSuggestions::card(summary, flags).action, tolva::SuggestionAction::review);

    // A distribution package's program is not unsigned, even without a signing identity.
    summary.app.edit().signingID.reset();
    summary.app.edit().isPlatformBinary = true;
    summary.ip = "198.51.100.4";
    // Two open and three blocked connections are added together into the count of 5.
    summary.openFlows = 2;
    summary.blockedCount = 3;
    flags = HomeSuggestions::flags(summary, intel);
    EXPECT_FALSE(flags.unsignedApp);
    EXPECT_TRUE(flags.unusual);
    EXPECT_EQ(flags.count, 5);
    EXPECT_EQ(HomeSuggestions::card(summary, flags).symbol, "waveform.path.ecg");
    // A signed app whose signature no longer matches is unsigned again.
    summary.app = {};
    // Replacing the app also dropped the platform flag set earlier. What remains is an identity
    // whose signature does not hold, and that alone has to raise the flag.
    summary.app.edit().signingID = "tool";
    summary.app.edit().signatureInvalid = true;
    EXPECT_TRUE(HomeSuggestions::flags(summary, intel).unsignedApp);
    // Text that cannot be read as an address is not taken for a local one.
    summary.ip = "not an address";
    EXPECT_FALSE(HomeSuggestions::flags(summary, intel).local);
}

TEST_F(HomeTest, ASuggestionNamesTheServerNotTheRowTitle) {
    HostSummary summary;
    summary.app.edit().path = "/opt/tools/resolver-tool";
    summary.ip = "10.77.1.2";
    summary.port = 53;
    // Port 53 gives the row its special title. This is checked first, because the test means
    // something only while the title differs from the server's name.
    ASSERT_EQ(summary.title(), "DNS lookups via 10.77.1.2");
    const auto body = HomeSuggestions::card(summary, HomeSuggestions::flags(summary, intel())).body;
    EXPECT_NE(body.find("is talking to 10.77.1.2."), std::string::npos) << body;
    EXPECT_EQ(body.find("DNS lookups"), std::string::npos) << body;
}

TEST_F(HomeTest, ACardsRuleNamesTheHostBeforeTheAddress) {
    HostSummary summary;
    summary.app.edit().path = "/opt/tool/bin/tool";
    summary.ip = "203.0.113.9";
    summary.resolvedHost = "resolved.example";
    const auto id = tolva::UUID::random();
    const tolva::Date now{1'700'000'000};
    // The summary has a resolved name but no host of its own, and the rule then names the address.
    // The resolved name is not used as a match.
    const auto byAddress = HomeSuggestions::rule(tolva::SuggestionAction::block, summary, id, now);
    ASSERT_TRUE(byAddress);
    EXPECT_EQ(byAddress->remote, tolva::RemoteMatcher::ip("203.0.113.9"));
    EXPECT_EQ(byAddress->action, tolva::Action::deny);
    EXPECT_EQ(byAddress->lifetime, tolva::Lifetime::forever());
    EXPECT_EQ(byAddress->proto, tolva::NetProto::any);
    EXPECT_EQ(byAddress->app, summary.app);
    // With no port and any protocol, the rule covers everything this app sends to that
    // destination.
    EXPECT_FALSE(byAddress->port || byAddress->group || byAddress->note);

    // Once the connection itself names a host, the host goes before the address, although both are
    // present.
    summary.host = "api.example";
    const auto byHost = HomeSuggestions::rule(tolva::SuggestionAction::createRule, summary, id, now);
    EXPECT_EQ(byHost->remote, tolva::RemoteMatcher::host("api.example"));
    EXPECT_EQ(byHost->action, tolva::Action::allow);
    // Reviewing is no decision, so there is no rule to store.
    EXPECT_FALSE(HomeSuggestions::rule(tolva::SuggestionAction::review, summary, id, now));
}

TEST_F(HomeTest, ApplyingACardStoresItsRuleAndSettlesTheDestinationWhileReviewStoresNothing) {
    HomeState state;
    giveServices(state, model);
    QSignalSpy opens(&state, &HomeState::openPage);
    // The threat list is filled before the events come in, so that the first destination gets a
    // danger card.
    intel().malicious = {"203.0.113.9"};
    const auto now = fixture.scheduler.now();
    // A signing identity is what makes this destination's card say Review while the first one says
    // Block.
    auto signedApp = unmatched("198.51.100.1", std::nullopt, now);
    signedApp.app.signingID = "tool";
    see({unmatched("203.0.113.9", "bad.example", now), signedApp, unmatched("198.51.100.2", std::nullopt, now),
         unmatched("198.51.100.3", std::nullopt, now)});
    // Four destinations are waiting, but the page shows three cards. The two numbers differ on
    // purpose, so the limit is really tested.
    ASSERT_EQ(fixture.services.connections->suggestions().size(), 4u);
    const auto cards = state.suggestions();
    ASSERT_EQ(cards.size(), 3);  // only the first three
    EXPECT_FALSE(state.fixedSuggestions());
    EXPECT_TRUE(cards[0].toMap()["danger"].toBool());
    EXPECT_EQ(cards[0].toMap()["tag"].toString(), "Block");
    EXPECT_EQ(cards[1].toMap()["tag"].toString(), "Review");
    EXPECT_FALSE(cards[1].toMap()["danger"].toBool());

    const auto rulesBefore = fixture.services.rules->rules().size();
    // A card is chosen by its position in the list as it stands now. After it is applied the list
    // moves up, and position 0 means the next destination.
    state.applySuggestion(0);
    ASSERT_EQ(fixture.services.rules->rules().size(), rulesBefore + 1);
    const auto& stored = fixture.services.rules->rules();
    // The id of the new rule is not known here, so the rule is looked up by the host it matches.
    const auto made = std::ranges::find(stored, tolva::RemoteMatcher::host("bad.example"), &tolva::Rule::remote);
    ASSERT_NE(made, stored.end());
    EXPECT_EQ(made->action, tolva::Action::deny);
    EXPECT_EQ(made->lifetime, tolva::Lifetime::forever());
    // Storing the rule settles the destination, which takes it out of the waiting suggestions
    // without any page being opened.
    EXPECT_EQ(fixture.services.connections->suggestions().size(), 3u);
    EXPECT_EQ(opens.count(), 0);

    // The signed app's card is first now: reviewing it opens Suggestions and stores nothing.
    state.applySuggestion(0);
    EXPECT_EQ(fixture.services.rules->rules().size(), rulesBefore + 1);
    EXPECT_EQ(fixture.services.connections->suggestions().size(), 3u);
    ASSERT_EQ(opens.count(), 1);
    EXPECT_EQ(opens.at(0).at(0).toInt(), static_cast<int>(Page::suggested));
}

TEST_F(HomeTest, WithoutSuggestionsTheFixedCardsCountTrackersAndAppsAndOpenTheirPages) {
    HomeState state;
    giveServices(state, model);
    QSignalSpy opens(&state, &HomeState::openPage);
    EXPECT_TRUE(state.fixedSuggestions());
    const auto cards = state.suggestions();
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[0].toMap()["title"].toString(), "0 trackers stopped");
    EXPECT_EQ(cards[1].toMap()["title"].toString(), "0 apps watched");
    // The fixed cards use the same call as real suggestions, but each position leads to its own
    // page and stores nothing.
    for (int i = 0; i < 3; ++i) state.applySuggestion(i);
    ASSERT_EQ(opens.count(), 3);
    EXPECT_EQ(opens.at(0).at(0).toInt(), static_cast<int>(Page::connections));
    EXPECT_EQ(opens.at(1).at(0).toInt(), static_cast<int>(Page::rules));
    EXPECT_EQ(opens.at(2).at(0).toInt(), static_cast<int>(Page::globe));
}

TEST_F(HomeTest, EveryInputReachesItsGroup) {
    HomeState state;
    giveServices(state, model);
    // There is one spy for each group of properties. Where an input may touch a group more than
    // once the checks ask for at least one signal; where the number matters they ask for it
    // exactly.
    QSignalSpy protection(&state, &HomeState::protectionChanged);
    QSignalSpy weather(&state, &HomeState::weatherChanged);
    QSignalSpy suggestions(&state, &HomeState::suggestionsChanged);
    QSignalSpy apps(&state, &HomeState::appsChanged);
    QSignalSpy traffic(&state, &HomeState::trafficChanged);
    QSignalSpy chart(&state, &HomeState::chartChanged);
    QSignalSpy figures(&state, &HomeState::figuresChanged);
    auto& rules = *fixture.services.rules;

    auto app = rules.appSettings();
    // The setting is flipped, not set, so it is a change whatever the default is.
    app.firewallEnabled = !app.firewallEnabled;
    rules.applyAppSettings(app);
    EXPECT_GE(protection.count(), 1);

    protection.clear();
    auto filter = rules.filterSettings();
    filter.killSwitch = true;
    rules.applyFilterSettings(filter);
    EXPECT_GE(protection.count(), 1);
    EXPECT_GE(weather.count(), 1);
    EXPECT_EQ(state.weatherHeadline(), "Sheltered");

    weather.clear();
    // A refresh tells of the figures exactly once and brings the weather along.
    state.refresh();
    EXPECT_EQ(figures.count(), 1);
    EXPECT_GE(weather.count(), 1);

    see({unmatched("198.51.100.1", std::nullopt, fixture.scheduler.now())});
    EXPECT_GE(suggestions.count(), 1);
    EXPECT_GE(apps.count(), 1);
    // Under traffic the next batch in the same second waits for the store's second.
    suggestions.clear();
    see({unmatched("198.51.100.7", std::nullopt, fixture.scheduler.now())});
    EXPECT_EQ(suggestions.count(), 0);
    // The second's tick releases the batch that was held back, and all of it arrives as one
    // signal.
    fixture.services.connections->tickSecond(fixture.scheduler.now());
    EXPECT_EQ(suggestions.count(), 1);

    fixture.services.connections->tickSecond(fixture.scheduler.now().addingSeconds(1));
    EXPECT_GE(traffic.count(), 1);
    EXPECT_GE(chart.count(), 1);
    chart.clear();
    // A new width alone makes a new path, so the chart is announced without any new sample.
    state.setChartWidth(300);
    EXPECT_EQ(chart.count(), 1);
}

TEST_F(HomeTest, TheUpdateChipFollowsTheUpdaterAtOnceBesideAbout) {
    // Two states listen to the same updater. If one took the other's place as listener, one of the
    // paired checks below would fail.
    HomeState home;
    giveServices(home, model);
    UpdatesState about;
    giveServices(about, model);
    QSignalSpy chip(&home, &HomeState::updateChanged);
    const tolva::AppRelease release{.version = tolva::AppVersion{{2, 1, 0}},
                                    .url = tolva::URL::fixed("https://updates.invalid/Sentora.dmg")};

    fixture.services.updater->setStatus(UpdateStatus::available(release, tolva::AppVersion::Kind::minor));
    EXPECT_EQ(home.updateTitle(), "Update to 2.1.0") << "no refresh needed";
    EXPECT_TRUE(about.releaseShown()) << "About still hears of it";
    EXPECT_EQ(chip.count(), 1);

    // Once the download has begun there is nothing left to offer, so the title is empty again and
    // that change is signalled too.
    fixture.services.updater->setStatus({UpdateStatus::State::downloading});
    EXPECT_EQ(home.updateTitle(), "");
    EXPECT_FALSE(about.releaseShown());
    EXPECT_EQ(chip.count(), 2);
}

// Read on appearing and every 30 s; the view hears only of figures that changed.
TEST_F(HomeTest, TheFiguresAreReadOnAppearingAndEveryThirtySecondsUntilThePageGoes) {
    model.start();
    // Held by pointer so that the test can destroy the page halfway and let the clock run on
    // without it.
    auto state = std::make_unique<HomeState>();
    giveServices(*state, model);
    QSignalSpy figures(state.get(), &HomeState::figuresChanged);
    // Appearing reads at once and signals. The 60 s after it cover two more readings, which find
    // the same figures and stay silent.
    state->appear();
    EXPECT_EQ(figures.count(), 1);
    fixture.scheduler.advance(60);
    EXPECT_EQ(figures.count(), 1) << "nothing was stored";

    auto flow = unmatched("198.51.100.1", std::nullopt, fixture.scheduler.now());
    auto closed = flow;
    closed.kind = tolva::FlowEvent::Kind::closed;
    closed.bytesIn = 5'000;
    model.receiveEvents({flow, closed});
    // Stored at the minute's end, read at a refresh after it.
    fixture.scheduler.advance(90);
    // How many signals the storing brings depends on how minutes and refreshes fall, so the number
    // is remembered and only compared later.
    const auto read = figures.count();
    EXPECT_GE(read, 2);
    EXPECT_GT(state->today().connections, 0);
    fixture.scheduler.advance(60);
    EXPECT_EQ(figures.count(), read);
    state.reset();
    fixture.scheduler.advance(120);  // nothing runs for a page that is gone
}

// Today's counters count what the sidebar counts as it happens: the unfinished minute at each
// second, the stored minutes once stored (not twice), an autopilot rule as it is made.
TEST_F(HomeTest, TodaysCountersFollowEveryInputAndAgreeWithTheSidebar) {
    model.start();
    HomeState state;
    giveServices(state, model);
    state.appear();
    // Made after the page has appeared, so the first reading is not counted.
    QSignalSpy figures(&state, &HomeState::figuresChanged);
    auto blocked = unmatched("198.51.100.2", std::nullopt, fixture.scheduler.now());
    blocked.kind = tolva::FlowEvent::Kind::blocked;
    blocked.verdict = tolva::Action::deny;
    auto closed = unmatched("198.51.100.1", std::nullopt, fixture.scheduler.now());
    closed.kind = tolva::FlowEvent::Kind::closed;
    // Four events are two connections and one block: the closed event adds no connection, and the
    // blocked one is not counted among them.
    model.receiveEvents({unmatched("198.51.100.1", std::nullopt, fixture.scheduler.now()), closed,
                         unmatched("198.51.100.3", std::nullopt, fixture.scheduler.now()), blocked});
    fixture.scheduler.advance(1.5);  // handed on, then the store's second
    EXPECT_GE(figures.count(), 1);
    const auto& connections = model.connections();
    EXPECT_EQ(state.today().connections, 2);
    EXPECT_EQ(state.today().blocked, 1);
    // Compared with the connection store's own totals as well as with fixed numbers, so the two
    // places on screen cannot drift apart.
    EXPECT_EQ(state.today().connections, connections.totalConnections());
    EXPECT_EQ(state.today().blocked, connections.totalBlocked());

    // Past the minute's end the counts come from the database, and count once.
    fixture.scheduler.advance(61);
    // Still 2 and not 4: when the minute moves into the database, its unfinished count has to be
    // dropped in the same step.
    EXPECT_EQ(state.today().connections, 2);
    EXPECT_EQ(state.today().blocked, 1);

    tolva::Rule review;
    review.id = tolva::UUID::random();
    // The group name and a creation time within the day are what make this rule count as a review.
    // The count is read straight after the upsert, without moving the clock.
    review.group = "Autopilot";
    review.createdAt = fixture.scheduler.now();
    review.remote = tolva::RemoteMatcher::ip("198.51.100.9");
    fixture.services.rules->upsert(review);
    EXPECT_EQ(state.today().aiReviews, 1);
}

// A second without traffic adds a sample the chart draws no differently: the view is not told.
TEST_F(HomeTest, AQuietChartIsNotRedrawnAndABusySecondIs) {
    HomeState state;
    giveServices(state, model);
    QSignalSpy chart(&state, &HomeState::chartChanged);
    auto& connections = *fixture.services.connections;
    const auto tick = [&] {
        // The clock moves before the tick, so each tick is given a new second.
        fixture.scheduler.advance(1);
        connections.tickSecond(fixture.scheduler.now());
        state.outLine();  // drawn, as the view reads it
    };
    // These ticks let the chart settle on its quiet picture before the counting starts.
    for (int second = 0; second < 3; ++second) tick();
    chart.clear();
    for (int second = 0; second < 5; ++second) tick();
    EXPECT_EQ(chart.count(), 0);

    auto flow = unmatched("198.51.100.1", std::nullopt, fixture.scheduler.now());
    see({flow});
    // The same id is used, so the 40,000 bytes belong to the connection just opened and show up in
    // the next second's sample.
    flow.kind = tolva::FlowEvent::Kind::stats;
    flow.bytesIn = 40'000;
    see({flow});
    tick();
    EXPECT_EQ(chart.count(), 1);
}

// Scrolled out of view, the card hears of no sample; back in view it shows the latest at once.
TEST_F(HomeTest, TrafficOutOfViewIsNotRedrawnAndShowsTheLatestWhenSeenAgain) {
    HomeState state;
    giveServices(state, model);
    // The size is fixed here because the expected paths below are calculated for the same 240 by
    // 150.
    state.setChartWidth(240);
    state.setChartHeight(150);
    QSignalSpy chart(&state, &HomeState::chartChanged);
    QSignalSpy traffic(&state, &HomeState::trafficChanged);
    auto& connections = *fixture.services.connections;
    auto flow = unmatched("198.51.100.1", std::nullopt, fixture.scheduler.now());
    see({flow});
    flow.kind = tolva::FlowEvent::Kind::stats;
    // The event carries a running total, so each second adds to it and what the second brought is
    // the difference. The amounts grow, 40,000 and then 80,000, so no two samples in the hidden
    // stretch are alike.
    const auto busySecond = [&](std::uint64_t bytes) {
        flow.bytesIn += bytes;
        see({flow});
        fixture.scheduler.advance(1);
        connections.tickSecond(fixture.scheduler.now());
    };
    // Read before any bytes have arrived, to show later that the text has moved on.
    const auto quietInText = state.inText();

    state.setTrafficShown(false);
    chart.clear();
    traffic.clear();
    for (std::uint64_t second = 1; second <= 5; ++second) busySecond(second * 40'000);
    EXPECT_EQ(chart.count(), 0);
    EXPECT_EQ(traffic.count(), 0);

    state.setTrafficShown(true);
    // Five hidden seconds are caught up with in a single signal for each group, not one for each
    // sample.
    EXPECT_EQ(chart.count(), 1);
    EXPECT_EQ(traffic.count(), 1);
    // The first check shows that the chart is not the empty one. The second shows that it matches
    // all the store's samples, including those taken while it was out of view.
    EXPECT_NE(state.inArea().toStdString(), TrafficChart::geometry({}, 240, 150).inArea);
    EXPECT_EQ(state.inArea().toStdString(), TrafficChart::geometry(connections.rates(), 240, 150).inArea);
    EXPECT_NE(state.inText(), quietInText);
    busySecond(400'000);
    EXPECT_EQ(chart.count(), 2) << "followed again";
}

TEST_F(HomeTest, AStillPictureShowsTheSampleDayAndTheSyntheticWeekOnce) {
    HomeState state;
    giveServices(state, model);
    // Has to be set before the page appears, because appearing is what reads the figures.
    state.setProperty("snapshot", true);
    QSignalSpy figures(&state, &HomeState::figuresChanged);
    state.appear();
    // 90 s would hold three refreshes. The count stays at 1, so a still picture is filled once and
    // then left alone.
    fixture.scheduler.advance(90);
    EXPECT_EQ(figures.count(), 1);
    EXPECT_EQ(state.today(), snapshotSampleToday());
    EXPECT_EQ(state.heat(), WeekHeatMap::syntheticWeek());
    EXPECT_EQ(state.heatCells()->rowCount(), 7 * 24);
    EXPECT_EQ(state.weekdays().size(), 7);
    EXPECT_EQ(state.hourMarks().size(), 3);
}

// The week and the day as SQLite sums the stored rows in local time.
struct SQLFigures {
    TrafficFigures::WeekGrid week{};
    std::int64_t flowsToday = 0;
    std::int64_t blockedToday = 0;
};

// Opens its own read-only connection and uses none of the app's query code, so an error there
// cannot hide in the expected values. The weekday and hour that SQLite returns, with Sunday as 0,
// index the grid directly.
SQLFigures summedBySQLite(const std::filesystem::path& file, double now, double startOfDay) {
    SQLFigures figures;
    sqlite3* connection = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    // The 604,800 seconds are seven days. Both ends of the range are exclusive, and the one bound
    // value serves for both.
    EXPECT_EQ(sqlite3_prepare_v2(connection, R"sql(
        SELECT CAST(strftime('%w', bucket, 'unixepoch', 'localtime') AS INTEGER),
               CAST(strftime('%H', bucket, 'unixepoch', 'localtime') AS INTEGER), SUM(bytesIn + bytesOut)
        FROM traffic WHERE bucket > ?1 - 604800 AND bucket < ?1 GROUP BY 1, 2)sql",
                                 -1, &query, nullptr),
              SQLITE_OK);
    sqlite3_bind_double(query, 1, now);
    // Hours without stored traffic return no row and keep the zero they started with.
    while (sqlite3_step(query) == SQLITE_ROW) {
        figures.week[static_cast<std::size_t>(sqlite3_column_int(query, 0))]
                    [static_cast<std::size_t>(sqlite3_column_int(query, 1))] = sqlite3_column_int64(query, 2);
    }
    // The statement is released before the pointer is used again for the second query, and the
    // second one before the connection is closed.
    sqlite3_finalize(query);
    // TOTAL gives 0.0 when no row matches, where SUM would give null. It is a floating-point
    // value, so the columns are read as doubles and converted.
    EXPECT_EQ(sqlite3_prepare_v2(connection,
                                 "SELECT TOTAL(flows), TOTAL(blocked) FROM traffic WHERE bucket >= ?1 AND bucket < ?2",
                                 -1, &query, nullptr),
              SQLITE_OK);
    sqlite3_bind_double(query, 1, startOfDay);
    sqlite3_bind_double(query, 2, now);
    // An aggregate without GROUP BY returns exactly one row, even for an empty table.
    EXPECT_EQ(sqlite3_step(query), SQLITE_ROW);
    figures.flowsToday = static_cast<std::int64_t>(sqlite3_column_double(query, 0));
    figures.blockedToday = static_cast<std::int64_t>(sqlite3_column_double(query, 1));
    sqlite3_finalize(query);
    sqlite3_close(connection);
    return figures;
}

TEST(HomeFigures, TheHeatMapAndTodaysCountersAreWhatTheIntakeStoredAsSQLiteSumsIt) {
    tolva::testing::TemporaryFolder folder;
    // A file is needed and not the in-memory database, because a second connection has to read the
    // same rows.
    const auto file = folder / "tolva.sqlite";
    ModelFixture fixture;
    fixture.services.database = tolva::TolvaDatabase::open(file).value();
    auto& model = fixture.make();
    model.start();

    // Twenty minutes of traffic from two programs, through the model's intake and its minute roll-ups.
    for (int second = 0; second < 20 * 60; second += 7) {
        std::vector<tolva::FlowEvent> batch;
        auto opened = unmatched("198.51.100." + std::to_string(second % 5), std::nullopt, fixture.scheduler.now());
        // The step of 7 is odd, so the second is even and odd in turn and the two programs
        // alternate.
        opened.app.path = second % 2 ? "/usr/bin/curl" : "/opt/tool/bin/tool";
        auto closed = opened;
        closed.kind = tolva::FlowEvent::Kind::closed;
        closed.bytesIn = static_cast<std::uint64_t>(1000 + second);
        closed.bytesOut = static_cast<std::uint64_t>(second % 300);
        batch.push_back(opened);
        batch.push_back(closed);
        if (second % 3 == 0) {
            auto blocked = opened;
            // The copy would otherwise share its id with the opened connection; a new one makes
            // the block an event of its own.
            blocked.id = tolva::UUID::random();
            blocked.kind = tolva::FlowEvent::Kind::blocked;
            blocked.verdict = tolva::Action::deny;
            batch.push_back(blocked);
        }
        model.receiveEvents(std::move(batch));
        fixture.scheduler.advance(7);
    }
    // Lets the last minute end and be stored. SQLite sees only what is in the file, so an
    // unfinished minute would make the two sides differ.
    fixture.scheduler.advance(120);

    HomeState state;
    giveServices(state, model);
    state.appear();
    // The same moment bounds both SQL sums, and the clock does not move between the page's reading
    // and theirs.
    const auto now = fixture.scheduler.now();
    const auto start = *tolva::Calendar::current().startOfDay(now);
    const auto expected = summedBySQLite(file, now.secondsSince1970, start.secondsSince1970);
    EXPECT_EQ(state.heat(), expected.week);
    // Without this, two empty weeks would agree and the comparison would prove nothing.
    EXPECT_NE(expected.week, TrafficFigures::WeekGrid{});
    // The busiest hour reached the view's cells.
    int busiest = 0;
    // The cell number is split back into weekday and hour, so 47 is day 1, hour 23. On a tie the
    // first cell stays, which does no harm because equal values look the same.
    for (int cell = 0; cell < 7 * 24; ++cell) {
        if (expected.week[cell / 24][cell % 24] > expected.week[busiest / 24][busiest % 24]) busiest = cell;
    }
    const auto* cells = state.heatCells();
    // The busiest hour is the peak itself: its share is 1, so the opacity is 0.2 + 0.8 = 1 in the
    // soft accent.
    EXPECT_EQ(cells->look(busiest), (WeekHeatMap::Cell{WeekHeatMap::Cell::Tone::accentSoft, 1.0}));
    EXPECT_EQ(state.today().connections, expected.flowsToday);
    EXPECT_EQ(state.today().blocked, expected.blockedToday);
}

}  // namespace
}  // namespace sentora
