#include <gtest/gtest.h>

#include <QSignalSpy>

#include "firewall/Firewall.h"
#include "rules/RuleStore.h"
#include "scheduling/ManualScheduler.h"
#include "setup/GuidedSetup.h"
#include "setup/SetupHost.h"
#include "support/ModelFixture.h"
#include "support/PageServices.h"

namespace sentora {
namespace {

// The machine as the guide sees it. Tests move its checks by hand, or let it answer as the
// system would: the service runs `approvalDelay` seconds after it is asked for (the password
// typed), and the filter is on at once when asked.
class PlayedMachine final : public SetupHost {
public:
    explicit PlayedMachine(Scheduler& scheduler) : scheduler_(scheduler) {}

    bool installedHere = true;
    Check extension;
    Check filter;
    bool done = false;
    int refreshes = 0;
    int activations = 0;
    int enables = 0;
    int finishes = 0;
    double approvalDelay = 4;

    void set(Check newExtension, Check newFilter) {
        extension = std::move(newExtension);
        filter = std::move(newFilter);
        changed();
    }

    // SetupHost
    bool installed() const override { return installedHere; }
    std::string programFolder() const override { return "/usr/bin"; }
    Check extensionCheck() const override { return extension; }
    Check filterCheck() const override { return filter; }
    bool onboardingDone() const override { return done; }
    void refreshChecks() override { ++refreshes; }
    void activateFilterService() override {
        ++activations;
        pending_ = scheduler_.after(approvalDelay, [this] {
            // As the model does: a running service turns the filter on by itself.
            set(Check::ok(), filter);
            enableFilter();
        });
    }
    void enableFilter() override {
        ++enables;
        set(extension, Check::ok());
    }
    void finishOnboarding() override {
        ++finishes;
        done = true;
        changed();
    }

private:
    Scheduler& scheduler_;
    ScheduledTask pending_;
};

struct GuideFixture {
    ManualScheduler scheduler;
    PlayedMachine machine{scheduler};
    std::unique_ptr<GuidedSetup> guide;

    GuidedSetup& make(bool embedded = false) {
        guide = std::make_unique<GuidedSetup>(machine, scheduler, embedded);
        return *guide;
    }
};

const Check needs = Check::needsAction("Turn on the Sentora content filter.");

TEST(GuidedSetup, WalksFromNothingToProtectedWithoutAHand) {
    GuideFixture f;
    f.machine.set(Check::unknown(), Check::unknown());
    auto& guide = f.make();
    guide.appeared();
    EXPECT_EQ(guide.expanded(), SetupStep::extensionStep);
    EXPECT_EQ(guide.state(SetupStep::extensionStep), SetupStepState::waiting);
    EXPECT_FALSE(guide.turnOnEnabled());

    // The model asks for the service when it starts; the password is typed 4 s later.
    f.machine.activateFilterService();
    f.scheduler.advance(4);
    EXPECT_TRUE(guide.complete());
    // The open step is done: the pass at 4.5 s sees it, and 1 s later the next card would open;
    // none is left.
    f.scheduler.advance(0.5);
    EXPECT_EQ(guide.expanded(), SetupStep::extensionStep);
    f.scheduler.advance(0.99);
    EXPECT_EQ(guide.expanded(), SetupStep::extensionStep);
    f.scheduler.advance(0.01);
    EXPECT_EQ(guide.expanded(), std::nullopt);
    EXPECT_EQ(guide.progressTitle(), "All set");
    EXPECT_TRUE(guide.showFooter());
    EXPECT_EQ(guide.finishLabel(), "Start Using Vigila");
    // One look at the machine every 1.5 s while on screen, none after it leaves.
    EXPECT_EQ(f.machine.refreshes, 4);
    guide.disappeared();
    f.scheduler.advance(30);
    EXPECT_EQ(f.machine.refreshes, 4);
}

TEST(GuidedSetup, OpensTheNextStepOneSecondAfterThePassThatSeesTheOpenOneDone) {
    GuideFixture f;
    f.machine.set(needs, needs);
    auto& guide = f.make();
    guide.appeared();
    ASSERT_EQ(guide.expanded(), SetupStep::extensionStep);
    EXPECT_FALSE(guide.turnOnEnabled());

    f.machine.set(Check::ok(), needs);  // approved between two passes
    EXPECT_TRUE(guide.turnOnEnabled());
    EXPECT_EQ(guide.state(SetupStep::filter), SetupStepState::toDo);  // not the open card yet
    f.scheduler.advance(1.5);                                         // the pass that sees it
    EXPECT_EQ(guide.expanded(), SetupStep::extensionStep);
    f.scheduler.advance(1.0);
    EXPECT_EQ(guide.expanded(), SetupStep::filter);
    EXPECT_EQ(guide.state(SetupStep::filter), SetupStepState::waiting);

    guide.turnOn();
    EXPECT_EQ(f.machine.enables, 1);
    f.scheduler.advance(0.5 + 1.0);
    EXPECT_EQ(guide.expanded(), std::nullopt);
}

TEST(GuidedSetup, TheUsersPicks) {
    GuideFixture f;
    f.machine.set(Check::ok(), needs);
    auto& guide = f.make();
    guide.appeared();
    ASSERT_EQ(guide.expanded(), SetupStep::filter);

    // Closing the open card: no card opens by itself afterwards.
    guide.setShowHow(GuidedSetup::Filter, false);
    EXPECT_EQ(guide.expanded(), std::nullopt);
    EXPECT_TRUE(guide.userPicked());
    f.scheduler.advance(10);
    EXPECT_EQ(guide.expanded(), std::nullopt);

    // Opening a done card: it closes after the next pass plus 1 s, and the first open step opens.
    guide.setShowHow(GuidedSetup::ExtensionStep, true);
    EXPECT_EQ(guide.expanded(), SetupStep::extensionStep);
    EXPECT_EQ(guide.state(SetupStep::extensionStep), SetupStepState::done);
    f.scheduler.advance(1.0);  // the pass at 10.5 s
    EXPECT_EQ(guide.expanded(), SetupStep::extensionStep);
    f.scheduler.advance(0.5);
    EXPECT_EQ(guide.expanded(), SetupStep::filter);
    EXPECT_FALSE(guide.userPicked());

    // A pick that is undone before the advance is due: the advance re-checks and leaves it.
    guide.setShowHow(GuidedSetup::ExtensionStep, true);
    f.scheduler.advance(0.5);  // the pass at 12 s: the open step is done, an advance is due at 13 s
    guide.setShowHow(GuidedSetup::Filter, true);
    f.scheduler.advance(1.0);
    EXPECT_EQ(guide.expanded(), SetupStep::filter);
    EXPECT_TRUE(guide.userPicked());
}

TEST(GuidedSetup, OutsideTheInstallLocation) {
    GuideFixture f;
    f.machine.installedHere = false;
    f.machine.set(Check::failed("Move Sentora to /usr, then open it from there."), Check::unknown());
    auto& guide = f.make();
    guide.appeared();
    EXPECT_EQ(guide.expanded(), SetupStep::location);
    EXPECT_EQ(guide.state(SetupStep::location), SetupStepState::toDo);
    EXPECT_EQ(guide.state(SetupStep::extensionStep), SetupStepState::failed);
    EXPECT_EQ(guide.extensionFailure(), "Move Sentora to /usr, then open it from there.");
    EXPECT_FALSE(guide.turnOnEnabled());
    guide.turnOn();
    EXPECT_EQ(f.machine.enables, 0);
    // Never waiting while the program is not the installed one, even open.
    f.machine.set(needs, Check::unknown());
    guide.setShowHow(GuidedSetup::ExtensionStep, true);
    EXPECT_EQ(guide.state(SetupStep::extensionStep), SetupStepState::toDo);
    EXPECT_EQ(guide.programFolder(), "/usr/bin");
}

TEST(GuidedSetup, FailuresShowOnTheirCards) {
    GuideFixture f;
    f.machine.set(Check::ok(), Check::failed("cannot turn the filter on: rules held by another program"));
    auto& guide = f.make();
    guide.appeared();
    EXPECT_EQ(guide.state(SetupStep::filter), SetupStepState::failed);
    EXPECT_EQ(guide.filterFailure(), "cannot turn the filter on: rules held by another program");
    EXPECT_EQ(guide.extensionFailure(), "");
    EXPECT_TRUE(guide.turnOnEnabled());  // the user may try again
}

TEST(GuidedSetup, WelcomePanelFooterAndGoodToKnow) {
    struct Case {
        const char* what;
        bool embedded;
        bool onboardingDone;
        bool allDone;
        bool welcomeBefore, welcomeAfter, footer, goodToKnow;
    };
    const Case cases[] = {
        {"first run, welcome window", false, false, false, true, true, true, true},
        {"welcome window again after finishing", false, true, false, true, false, true, true},
        {"setup page, not finished", true, false, false, false, false, true, false},
        {"setup page, finished", true, true, false, false, false, false, false},
        {"setup page, all done", true, true, true, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GuideFixture f;
        f.machine.done = c.onboardingDone;
        f.machine.set(c.allDone ? Check::ok() : needs, c.allDone ? Check::ok() : needs);
        auto& guide = f.make(c.embedded);
        EXPECT_EQ(guide.showWelcome(), c.welcomeBefore);
        guide.appeared();
        EXPECT_EQ(guide.showWelcome(), c.welcomeAfter);
        EXPECT_EQ(guide.showFooter(), c.footer);
        EXPECT_EQ(guide.showGoodToKnow(), c.goodToKnow);
    }
    GuideFixture f;
    auto& guide = f.make();
    guide.appeared();
    guide.getStarted();
    EXPECT_FALSE(guide.showWelcome());
}

TEST(GuidedSetup, FinishingRecordsItAndClosesOnlyTheWelcomeWindow) {
    for (bool embedded : {false, true}) {
        SCOPED_TRACE(embedded ? "setup page" : "welcome window");
        GuideFixture f;
        f.machine.set(needs, needs);
        auto& guide = f.make(embedded);
        QSignalSpy dismissed(&guide, &GuidedSetup::dismissRequested);
        EXPECT_EQ(guide.finishLabel(), "Finish Later");
        guide.finish();
        EXPECT_EQ(f.machine.finishes, 1);
        EXPECT_EQ(dismissed.count(), embedded ? 0 : 1);
        EXPECT_EQ(guide.showFooter(), !embedded);
    }
}

TEST(GuidedSetup, EveryInputReachesTheViewsSignal) {
    GuideFixture f;
    f.machine.set(needs, needs);
    auto& guide = f.make(true);
    QSignalSpy changed(&guide, &GuidedSetup::changed);
    const auto reaches = [&](const char* what, auto&& change) {
        SCOPED_TRACE(what);
        changed.clear();
        change();
        EXPECT_GE(changed.count(), 1);
    };
    reaches("service check", [&] { f.machine.set(Check::ok(), needs); });
    reaches("filter check", [&] { f.machine.set(Check::ok(), Check::failed("no")); });
    reaches("finished", [&] { guide.finish(); });
    reaches("open card", [&] { guide.setShowHow(GuidedSetup::Location, true); });
    reaches("embedded", [&] { guide.setEmbedded(false); });
    reaches("welcome", [&] { guide.getStarted(); });
    changed.clear();
    guide.setShowHow(GuidedSetup::Location, true);  // the same card again: nothing changed
    EXPECT_EQ(changed.count(), 0);
}

TEST(GuidedSetup, ASnapshotOpensItsFirstCardAndNeverLooksAtTheMachine) {
    GuideFixture f;
    f.machine.set(needs, needs);
    auto& guide = f.make();
    guide.setSnapshot(true);
    guide.appeared();
    EXPECT_EQ(guide.expanded(), SetupStep::extensionStep);
    f.scheduler.advance(10);
    EXPECT_EQ(f.machine.refreshes, 0);
}

// Over the application's model the guide asks what the model's own refresh asks, whichever
// folder the test program runs from, and finishing goes through the model.
TEST(GuidedSetup, OverTheModelItRefreshesAndFinishesThroughTheModel) {
    ModelFixture fixture;
    fixture.services.installed = true;
    auto& model = fixture.make();
    GuidedSetup guide;
    giveServices(guide, model);
    guide.appeared();
    EXPECT_EQ(fixture.services.journal, Journal{"activator.refresh"});

    model.firewall().setExtensionCheck(Check::ok());
    const auto mark = fixture.services.journal.size();
    fixture.scheduler.advance(GuidedSetup::checkInterval);
    EXPECT_EQ(fixture.journalSince(mark), Journal{"filter.load"});

    guide.finish();
    EXPECT_TRUE(model.rules().appSettings().onboardingDone);
    guide.disappeared();
}

// A copy the filter answers runs where it must, wherever its folder is (the test program's is no
// install prefix): the first step is done once the link comes up, and stays done.
TEST(GuidedSetup, OverTheModelACopyTheFilterAdmitsHasItsFirstStepDone) {
    ModelFixture fixture;
    auto& model = fixture.make();
    GuidedSetup guide;
    giveServices(guide, model);
    guide.appeared();
    ASSERT_EQ(guide.state(SetupStep::location), SetupStepState::toDo);
    model.firewall().setExtensionState(LinkState::connectedWith(true));
    EXPECT_EQ(guide.state(SetupStep::location), SetupStepState::done);
    model.firewall().setExtensionState(LinkState::disconnected());
    EXPECT_EQ(guide.state(SetupStep::location), SetupStepState::done);
    guide.disappeared();
}

}  // namespace
}  // namespace sentora
