/*
 * Checks how the main window chooses the page it shows, from reading page names through requests
 * and start-up to the badges and settings the window reports. The router tests drive a PageRouter
 * directly and count pageChanged with a signal spy. The start-up tests run the task against a
 * model from ModelFixture and move the fixture's scheduler by hand, so the order of run, check
 * results and clock steps decides the outcome. The window state test changes navigation, firewall
 * and rules through the model and reads the effect back from MainWindowState.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "connections/StoreFixture.h"
#include "firewall/Firewall.h"
#include "mainwindow/MainPages.h"
#include "mainwindow/MainWindowStartUp.h"
#include "mainwindow/MainWindowState.h"
#include "mainwindow/PageRouter.h"
#include "mainwindow/SnapshotSample.h"
#include "navigation/Navigation.h"
#include "rules/RuleStore.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/PageServices.h"

namespace sentora {
namespace {

TEST(MainPages, RawValuesNameEachPageExactly) {
    // The match is on the whole text, with case and spaces counted: "Activity" gives the
    // connections page, while "activity", "Activity " with its trailing space and the empty text
    // give no page.
    const std::pair<const char*, std::optional<Page>> cases[] = {
        {"Home", Page::home},
        {"World map", Page::globe},
        {"Activity", Page::connections},
        {"Threats", Page::threats},
        {"Suggestions", Page::suggested},
        {"Rules", Page::rules},
        {"Protection", Page::firewall},
        {"Parental Controls", Page::parental},
        {"Setup", Page::setup},
        {"activity", std::nullopt},
        {"Activity ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, page] : cases) EXPECT_EQ(pageNamed(text), page) << text;
    EXPECT_EQ(localizedTitle(Page::home), "Home");
    EXPECT_EQ(localizedTitle(Page::parental), "Parental Controls");
}

TEST(MainPages, SidebarLooksFollowPageOrder) {
    // Each look carries the page it belongs to, so an entry filed under another page is caught
    // here before the spot checks below.
    for (auto page : tolva::allCases<Page>()) EXPECT_EQ(pageLook(page).page, page);
    EXPECT_EQ(pageLook(Page::threats).section, PageSection::overview);
    EXPECT_EQ(pageLook(Page::suggested).section, PageSection::control);
    EXPECT_EQ(pageLook(Page::connections).helpTopic, "page.activity");
    EXPECT_EQ(pageLook(Page::setup).palette, IconPalette::iris);
}

TEST(PageRouter, OnlyANewRequestIdSwitches) {
    const PageRequest pending{Page::rules};
    const HelpRequest pendingHelp{"help-1", "Threats", "threats.list"};
    // The router is told the ids already waiting when it is built. Both requests are then followed
    // and must leave it on Home, because their ids count as handled.
    PageRouter router(Page::home, {pending.id, pendingHelp.id});
    QSignalSpy changes(&router, &PageRouter::pageChanged);

    router.follow(std::optional(pending));
    router.follow(std::optional(pendingHelp));
    router.follow(std::optional<PageRequest>());
    EXPECT_EQ(router.page(), Page::home) << "requests pending before the window appeared are ignored";

    // Kept in a variable so that its id stays the same when it is followed twice. The temporary
    // request for the same page further down carries an id of its own and therefore switches.
    const PageRequest toMap{Page::globe};
    router.follow(std::optional(toMap));
    EXPECT_EQ(router.page(), Page::globe);
    // Going back to Home by hand makes the repeat visible: if the router acted on the same id
    // again, the page would return to the map.
    router.select(Page::home);
    router.follow(std::optional(toMap));
    EXPECT_EQ(router.page(), Page::home) << "the same request again does not switch";

    router.follow(std::optional(PageRequest{Page::globe}));
    EXPECT_EQ(router.page(), Page::globe) << "a second request for the same page switches";

    router.follow(std::optional(HelpRequest{"help-2", "Rules", ""}));
    EXPECT_EQ(router.page(), Page::rules);
    // A help request that names no known page leaves the current page standing rather than falling
    // back to Home.
    router.follow(std::optional(HelpRequest{"help-3", "No such page", ""}));
    EXPECT_EQ(router.page(), Page::rules);
    // The four changes are to the map, back to Home, to the map again and to Rules. The pending
    // requests, the empty one, the repeat and the unknown page name add none.
    EXPECT_EQ(changes.count(), 4);
}

TEST(PageRouter, ReduceMotionStopsAllButHomeLinks) {
    PageRouter router;
    router.select(Page::rules);
    EXPECT_TRUE(router.animated());
    // Set after one animated switch, so the same router shows both behaviours. It affects the
    // switches that follow, by selection and by request alike.
    router.setReduceMotion(true);
    router.select(Page::threats);
    EXPECT_FALSE(router.animated());
    router.follow(std::optional(PageRequest{Page::globe}));
    EXPECT_FALSE(router.animated());
    // A link from Home plays its transition even with reduced motion on. The next step, to Setup,
    // must turn the animation off again.
    router.openFromHome(Page::firewall);
    EXPECT_TRUE(router.animated());
    router.sendToSetup();
    EXPECT_EQ(router.page(), Page::setup);
    EXPECT_FALSE(router.animated());

    // Created only now, so the switches above are not counted and the expected number is zero.
    QSignalSpy changes(&router, &PageRouter::pageChanged);
    router.select(Page::setup);
    EXPECT_EQ(changes.count(), 0) << "the page on screen again plays no transition";
}

TEST(MainWindowStartUp, DecidesBetweenWelcomeAndSetup) {
    // The first flag wins over the second: (true, true) gives nothing, whereas (false, true) goes
    // on to the check after the wait.
    EXPECT_EQ(startUpStep(true, true), StartUpStep::nothing);
    EXPECT_EQ(startUpStep(false, false), StartUpStep::openWelcome);
    EXPECT_EQ(startUpStep(false, true), StartUpStep::checkAfterWait);
}

// One row holds the state the start-up finds, the check results that arrive while it waits, and
// the outcome expected: whether the welcome opens and which page is shown.
struct StartUpCase {
    const char* name;
    bool onboardingDone;
    bool installed;
    Check extension;
    Check filter;
    // Ends the wait after one step of the clock instead of letting the grace period run out. The
    // row that uses it still expects Setup, so cancelling must not drop the decision.
    bool cancelEarly;
    bool welcome;
    Page page;
    bool admitted = false;  // the filter's link is up
};

TEST(MainWindowStartUp, OnTheManualClock) {
    const StartUpCase cases[] = {
        {"first launch", false, true, Check::ok(), Check::ok(), false, true, Page::home},
        {"not installed", true, false, Check::unknown(), Check::unknown(), false, true, Page::home},
        // A finished guide stays finished for a copy the filter answers.
        {"not installed, admitted", true, false, Check::ok(), Check::ok(), false, false, Page::home, true},
        {"filter runs", true, true, Check::ok(), Check::ok(), false, false, Page::home},
        {"filter check not ok", true, true, Check::ok(), Check::failed("no"), false, false, Page::setup},
        {"extension needs action", true, true, Check::needsAction("approve"), Check::ok(), false, false, Page::setup},
        {"window closed early", true, true, Check::unknown(), Check::ok(), true, false, Page::setup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFixture fixture;
        auto& model = fixture.make();
        auto settings = model.rules().appSettings();
        settings.onboardingDone = c.onboardingDone;
        // Stored before the task is built and run, so the start-up finds the row's onboarding flag
        // in place.
        model.rules().setAppSettings(settings);
        PageRouter router;
        int welcomes = 0;
        MainWindowStartUp task(model.firewall(), model.rules(), router, fixture.scheduler,
                               {.snapshot = false,
                                .installed = c.installed,
                                .start = [&] { model.start(); },
                                .openWelcome = [&] { ++welcomes; }});

        task.run();
        EXPECT_TRUE(model.started());
        fixture.scheduler.runDue();  // the start's own filter check first, then the case's
        model.firewall().setExtensionCheck(c.extension);
        model.firewall().setFilterCheck(c.filter);
        // The link comes up after run() has returned, and the admitted row still expects no
        // welcome. So the welcome for a copy that is not installed must not be opened inside
        // run().
        if (c.admitted) model.firewall().setExtensionState(LinkState::connectedWith(true));
        if (c.cancelEarly) {
            fixture.scheduler.advance(1);
            task.cancel();
        } else {
            // The wait is split in two: up to 0.5 before its end the page must still be Home, and
            // the last 0.5 brings the decision.
            fixture.scheduler.advance(MainWindowStartUp::gracePeriod - 0.5);
            EXPECT_EQ(router.page(), Page::home) << "nothing before the grace period ends";
            fixture.scheduler.advance(0.5);
        }
        EXPECT_EQ(welcomes, c.welcome ? 1 : 0);
        EXPECT_EQ(router.page(), c.page);
        // The jump to Setup plays no transition, although this router was never told to reduce
        // motion. Rows that stay on Home pass because the router has not switched at all.
        EXPECT_FALSE(router.animated());
    }
}

TEST(MainWindowStartUp, SnapshotModeDoesNothing) {
    ModelFixture fixture;
    auto& model = fixture.make();
    PageRouter router;
    // The row would otherwise lead to a check, since the copy is installed. Snapshot mode must
    // skip even the start callback, and the welcome callback fails the test if it is called.
    MainWindowStartUp task(
        model.firewall(), model.rules(), router, fixture.scheduler,
        {.snapshot = true, .installed = true, .start = [&] { model.start(); }, .openWelcome = [] { FAIL(); }});
    task.run();
    fixture.scheduler.advance(10);
    EXPECT_FALSE(model.started());
    EXPECT_EQ(router.page(), Page::home);
}

TEST(MainWindowState, FollowsTheModelsRequestsAndChecks) {
    ModelFixture fixture;
    auto& model = fixture.make();
    // Set before the state receives its services, which makes it a request that was already
    // pending.
    model.navigation().setPageRequest(PageRequest{Page::rules});
    MainWindowState state;
    giveServices(state, model);
    QSignalSpy pages(&state, &MainWindowState::pageChanged);
    QSignalSpy badges(&state, &MainWindowState::badgesChanged);
    EXPECT_EQ(state.page(), static_cast<int>(Page::home)) << "the request pending at start is ignored";
    EXPECT_EQ(state.setupBadge(), "!");

    model.navigation().setPageRequest(PageRequest{Page::threats});
    EXPECT_EQ(state.page(), static_cast<int>(Page::threats));
    model.navigation().setHelpRequest(HelpRequest{"h", "World map", ""});
    EXPECT_EQ(state.page(), static_cast<int>(Page::globe));
    state.select(static_cast<int>(Page::setup));
    // No page has this number, so the call is ignored. The three changes counted next are Threats,
    // the map and Setup.
    state.select(99);
    EXPECT_EQ(pages.count(), 3);

    // Each check that changes gives one badge signal, hence two. The exclamation mark goes away
    // once both are ok.
    model.firewall().setExtensionCheck(Check::ok());
    model.firewall().setFilterCheck(Check::ok());
    EXPECT_EQ(badges.count(), 2);
    EXPECT_EQ(state.setupBadge(), "");

    EXPECT_EQ(state.suggestionsBadge(), "");
    // Two allowed connections to different hosts arrive in one batch: the badge counts two
    // suggestions, but the signal comes once.
    fixture.services.connections->ingest(
        std::vector{flowEvent({.host = "one.example", .verdict = tolva::Action::allow}),
                    flowEvent({.host = "two.example", .verdict = tolva::Action::allow})});
    EXPECT_EQ(badges.count(), 3) << "a change of the table reaches the badges";
    EXPECT_EQ(state.suggestionsBadge(), "2");

    QSignalSpy settings(&state, &MainWindowState::settingsChanged);
    auto filter = model.rules().filterSettings();
    filter.securityLevel = tolva::SecurityLevel::underAttack;
    // The first write changes only the level and the second only the kill switch, so each must
    // give its own signal to reach the count of two.
    model.rules().setFilterSettings(filter);
    EXPECT_EQ(state.securityLevel(), "underAttack");
    filter.killSwitch = true;
    model.rules().setFilterSettings(filter);
    EXPECT_TRUE(state.killSwitch());
    EXPECT_EQ(settings.count(), 2) << "the backdrop follows the level and the kill switch";
    // Section 0 is the overview, and its pages come back as plain numbers in page order.
    EXPECT_EQ(state.pages(0), (QVariantList{0, 1, 2, 3}));
    EXPECT_EQ(state.title(static_cast<int>(Page::connections)), "Activity");
}

TEST(SnapshotSample, IsTheDocumentedDay) {
    // Pins the day's totals and two neighbouring hours, so a shift of the hourly values by one
    // place fails even when the totals still add up.
    const auto day = snapshotSampleToday();
    EXPECT_EQ(day.connections, 2279);
    EXPECT_EQ(day.blocked, 62);
    EXPECT_EQ(day.aiReviews, 12);
    EXPECT_EQ(day.connectionsByHour[6], 12);
    EXPECT_EQ(day.connectionsByHour[7], 179);
    EXPECT_EQ(day.blockedByHour[6], 0);
    EXPECT_EQ(day.blockedByHour[7], 2);
}

}  // namespace
}  // namespace sentora
