/*
 * Checks how the model reacts to the filter link, the extension activator and the location
 * updater. Most tests make the model and then call a callback on a fake service directly, as the
 * real service would. They read the outcome from the firewall state, the alert, the prompt queue,
 * the store's counts or the shared journal. Callbacks may start tasks on the fake scheduler, which
 * then has to run before the journal is complete.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "firewall/Firewall.h"
#include "navigation/Navigation.h"
#include "prompts/PromptQueue.h"
#include "rules/RuleStore.h"
#include "support/CaseName.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/TestDatabase.h"

namespace sentora {
namespace {

using ActivatorKind = SystemExtensionActivator::State::Kind;

// One activator state with the check it must show; connects says whether that state also leads to
// the link and the filter being started.
struct ActivatorCase {
    const char* name;
    SystemExtensionActivator::State state;
    Check::Kind check;
    bool connects;
};

class AppModelActivator : public testing::TestWithParam<ActivatorCase> {};

TEST_P(AppModelActivator, MapsItsStateOntoTheExtensionCheck) {
    ModelFixture fixture;
    auto& model = fixture.make();
    fixture.services.activator->onChange(GetParam().state);
    // Runs the tasks the state change queued, so that the journal is complete for the comparisons
    // below.
    fixture.scheduler.runDue();
    EXPECT_EQ(model.firewall().extensionCheck().kind(), GetParam().check);
    // Once active, the filter service is connected to and its content filter turned on.
    const auto& journal = fixture.services.journal;
    // Taken together these two checks allow the full sequence in this order or nothing at all; a
    // partly done start fails one of them.
    EXPECT_EQ(journal == (Journal{"link.connect", "filter.load", "filter.save on"}), GetParam().connects);
    EXPECT_EQ(journal.empty(), !GetParam().connects);
}

// Unknown and activating share the unknown check, since neither asks the user for anything yet.
// Activated is the sole state that connects.
INSTANTIATE_TEST_SUITE_P(
    States, AppModelActivator,
    testing::Values(ActivatorCase{"unknown", {ActivatorKind::unknown, {}}, Check::Kind::unknown, false},
                    ActivatorCase{"activating", {ActivatorKind::activating, {}}, Check::Kind::unknown, false},
                    ActivatorCase{"approval", {ActivatorKind::needsUserApproval, {}}, Check::Kind::needsAction, false},
                    ActivatorCase{"activated", {ActivatorKind::activated, {}}, Check::Kind::ok, true},
                    ActivatorCase{"failed", {ActivatorKind::failed, "no unit"}, Check::Kind::failed, false}),
    caseName);

TEST(AppModelActivator, AFailureCarriesItsText) {
    ModelFixture fixture;
    auto& model = fixture.make();
    fixture.services.activator->onChange({ActivatorKind::failed, "Install Sentora first."});
    // The check is up to date as soon as the callback returns, without running the scheduler.
    EXPECT_EQ(model.firewall().extensionCheck(), Check::failed("Install Sentora first."));
}

TEST(AppModelLink, AnUnhealthyFilterRaisesTheAlertEvenAfterItWasDismissedWithTheSameText) {
    ModelFixture fixture;
    auto& model = fixture.make();
    QSignalSpy state(&model.firewall(), &Firewall::extensionStateChanged);
    fixture.services.link->onState(LinkState::connectedWith(true));
    EXPECT_FALSE(model.navigation().alert());
    fixture.services.link->onState(LinkState::connectedWith(false));
    ASSERT_TRUE(model.navigation().alert());
    // Copied because the alert is cleared below and its text is needed for the last comparison.
    const auto text = *model.navigation().alert();
    EXPECT_NE(text.find("couldn't load its rules"), std::string::npos);
    model.navigation().setAlert(std::nullopt);  // dismissed
    // Losing the link between the two unhealthy reports makes the second a new event, so the
    // dismissed alert has to return although its text is the same.
    fixture.services.link->onState(LinkState::disconnected());
    fixture.services.link->onState(LinkState::connectedWith(false));
    EXPECT_EQ(model.navigation().alert(), text);
    // One signal for each of the four onState calls, including the one that repeats an earlier
    // state.
    EXPECT_EQ(state.count(), 4);
}

// What the filter says it cannot see is shown beside its state, and forgotten with the link.
TEST(AppModelLink, TheFiltersStatusShowsWhenProgramsMayGoUnnamedUntilTheLinkIsLost) {
    ModelFixture fixture;
    auto& model = fixture.make();
    auto& firewall = model.firewall();
    QSignalSpy status(&firewall, &Firewall::filterStatusChanged);
    fixture.services.link->onState(LinkState::connectedWith(true));
    // A status without gaps equals what is already shown, so it must not emit a signal.
    fixture.services.link->onStatus({});
    EXPECT_TRUE(firewall.attributionTitle().isEmpty());
    EXPECT_EQ(status.count(), 0);

    fixture.services.link->onStatus({.attributionGaps = {tolva::AttributionGap::noProcessEvents}});
    EXPECT_FALSE(firewall.attributionTitle().isEmpty());
    EXPECT_TRUE(firewall.attributionDetail().contains("quit at once"));
    fixture.services.link->onState(LinkState::disconnected());
    EXPECT_TRUE(firewall.attributionTitle().isEmpty());
    // One signal when the gap appeared and one when the lost link cleared it.
    EXPECT_EQ(status.count(), 2);
}

TEST(AppModelLink, EveryRegistrationPushesRulesSettingsAndShields) {
    ModelFixture fixture;
    // Without a database the rules and settings would not be sent, as the next test shows.
    fixture.services.database = tolva::testing::inMemoryDatabase();
    fixture.make();
    // Registering twice shows that nothing is remembered as already sent: a filter that registers
    // again gets the full set again, in the same order.
    for (int registration = 0; registration < 2; ++registration) fixture.services.link->onRegistered();
    // The count is taken from the store because it may add rules of its own.
    const auto rules = "link.rules " + std::to_string(fixture.services.rules->rules().size());
    EXPECT_EQ(fixture.services.journal,
              (Journal{rules, "link.settings", "link.shields", rules, "link.settings", "link.shields"}));
}

TEST(AppModelLink, WithoutItsDatabaseTheModelSendsNoDefaultSettings) {
    ModelFixture fixture;
    fixture.make();
    // Shields still go out, as they do not depend on what was loaded, but default settings must
    // not replace those the filter already has.
    fixture.services.link->onRegistered();
    // The store itself declines to push rules without its database.
    EXPECT_EQ(fixture.services.journal, (Journal{"link.shields"}));
}

TEST(AppModelLink, ARuleStoreThatCouldNotLoadShowsWhyAndSendsNothingOfItsOwn) {
    ModelFixture fixture;
    // Set before make(), because the alert is expected as soon as the model exists.
    fixture.services.loadError = "file is not a database";
    auto& model = fixture.make();
    ASSERT_TRUE(model.navigation().alert());
    EXPECT_NE(model.navigation().alert()->find("file is not a database"), std::string::npos);
    fixture.services.link->onRegistered();
    EXPECT_EQ(fixture.services.journal, (Journal{"link.shields"}));
}

TEST(AppModelLink, AnAskGoesToThePromptQueueWhichAsksTheAutopilotFirst) {
    ModelFixture fixture;
    fixture.make();
    tolva::PromptRequest request;
    request.flow.remoteIP = "192.0.2.1";
    fixture.services.link->onAsk(request, [](const tolva::PromptAnswer&) {});
    // Until the autopilot replies, the ask has only been passed to it.
    EXPECT_EQ(fixture.services.journal, (Journal{"autopilot.decide 192.0.2.1"}));
    // A reply without an answer leaves the decision to the user, so the ask now counts in the
    // queue.
    fixture.services.autopilot->waiting.at(0)({.answer = std::nullopt, .decision = {}});
    EXPECT_EQ(fixture.services.prompts->count(), 1);
}

// The filter that asked went away (killed, stopped): nobody hears the answers any more, so its
// asks leave the queue unanswered at once, not one by one at their deadlines.
TEST(AppModelLink, AsksOfAFilterThatWentAwayLeaveUnanswered) {
    ModelFixture fixture;
    fixture.make();
    int answered = 0;
    for (const char* address : {"192.0.2.1", "192.0.2.2"}) {
        tolva::PromptRequest request;
        request.flow.remoteIP = address;
        // The deadline follows the fake clock, so the test can move past it later.
        request.deadline = fixture.scheduler.now().addingSeconds(60);
        fixture.services.link->onAsk(request, [&](const tolva::PromptAnswer&) { ++answered; });
    }
    // The autopilot declines both asks, which puts them in the queue before the link changes.
    for (auto& decide : fixture.services.autopilot->waiting) decide({.answer = std::nullopt, .decision = {}});
    auto& prompts = *fixture.services.prompts;
    ASSERT_EQ(prompts.count(), 2);

    fixture.services.link->onState(LinkState::connectedWith(false));  // there, unhealthy: still asking
    EXPECT_EQ(prompts.count(), 2);
    fixture.services.link->onState(LinkState::disconnected());
    EXPECT_EQ(prompts.count(), 0);
    // Passes both 60-second deadlines. The answer count stays at 0, so no timer of a removed ask
    // still calls back.
    fixture.scheduler.advance(120);
    EXPECT_EQ(answered, 0);
}

// Events that never arrived, as the link counts them, are shown with the store's counts.
TEST(AppModelLink, EventsTheLinkLostAreCountedInTheStore) {
    ModelFixture fixture;
    fixture.make();
    fixture.services.link->onEventsLost(1200);
    // Each call reports newly lost events, not a running total, so the store adds them: 1200 + 34
    // = 1234.
    fixture.services.link->onEventsLost(34);
    EXPECT_EQ(fixture.services.connections->lostEvents(), 1234);
}

TEST(AppModelLink, CallbacksOutliveTheModelHarmlessly) {
    ModelFixture fixture;
    fixture.make();
    // Copies are kept so that they can still be called once the model is destroyed, as a late
    // callback would be.
    auto onEvents = fixture.services.link->onEvents;
    auto onState = fixture.services.link->onState;
    auto onEventsLost = fixture.services.link->onEventsLost;
    fixture.model.reset();
    onEvents({});
    // An unhealthy state is the one that would raise an alert on the model, so it reaches for the
    // most that is gone.
    onState(LinkState::connectedWith(false));
    onEventsLost(3);
    // Runs whatever the late calls might have queued. There is nothing to compare: the test passes
    // if no call or task fails on the destroyed model.
    fixture.scheduler.advance(10);
}

TEST(AppModelGeo, NewDatabasesRelocateConnectionsOnceNoMenuIsOpen) {
    ModelFixture fixture;
    auto& model = fixture.make();
    auto& updater = model.geoUpdater();
    fixture.menuTracking.menuOpened();
    // With a menu open the refresh is held back, so that the list does not change under it.
    updater.onSwap();
    EXPECT_TRUE(fixture.services.journal.empty());
    fixture.menuTracking.menuClosed();
    EXPECT_EQ(fixture.services.journal, Journal{"connections.refreshGeo"});
    // With no menu open the refresh happens within the call, without the scheduler.
    updater.onSwap();
    EXPECT_EQ(fixture.services.journal.size(), 2u);
}

}  // namespace
}  // namespace sentora
