/*
 * Drives the setup guide with an engine whose readiness the test sets and a scheduler whose time
 * the test moves by hand. The engine's readiness and download state flow into the guide, which
 * turns them into step states, texts and a change signal. In the other direction the guide asks
 * the engine for status checks, a server start or a download, and the tests count those requests.
 * No real time passes, so the moments just before and at a deadline can be told apart.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include "assistant/ModelSetupGuide.h"
#include "scheduling/ManualScheduler.h"

namespace sentora {
namespace {

using Readiness = tolva::Ollama::Setup;
using Step = ModelSetupGuide::StepState;

// An engine whose readiness the test sets, counting what the guide asks of it.
struct ScriptedEngine final : AIEngine {
    void refreshStatus() override { ++refreshes; }
    void pullModel() override {}
    void startServer() override { ++starts; }
    void ask(std::string, std::string, std::function<void(std::optional<std::string>)> done) override {
        done(std::nullopt);
    }
    // Replaces the whole engine state in one call, so an argument left out resets its value:
    // show(needsModel) also ends a download and clears its progress and error. The values go
    // through separate setters, so one call can notify the guide more than once.
    void show(std::optional<Readiness> setup, bool pulling = false, std::optional<double> progress = std::nullopt,
              std::optional<std::string> error = std::nullopt) {
        // Read before the move on the next line, which leaves the contents of setup unspecified.
        const bool ready = setup && setup->kind() == Readiness::Kind::ready;
        setOllama(std::move(setup));
        setState(ready ? State::ready() : State::unsupported());
        setPulling(pulling);
        setPullProgress(progress);
        setPullError(std::move(error));
    }
    int refreshes = 0;
    int starts = 0;
};

// The guide holds pointers to the engine and the scheduler, so it is declared last and destroyed
// first.
struct GuideFixture {
    ScriptedEngine engine;
    ManualScheduler scheduler;
    ModelSetupGuide guide;
    GuideFixture() {
        guide.setEngine(&engine);
        guide.setScheduler(&scheduler);
    }
};

TEST(ModelSetupGuide, TheServersReadinessChoosesTheCurrentStep) {
    struct Case {
        std::optional<Readiness> setup;
        std::array<Step, 3> steps;
        const char* installTitle;
    };
    // An engine that has not reported yet looks the same as one not installed. An outdated server
    // keeps the first step current and changes its title, and a ready one leaves the model step
    // current rather than done.
    const Case cases[] = {
        {std::nullopt, {Step::Current, Step::ToCome, Step::ToCome}, "Install Ollama"},
        {Readiness::notInstalled(), {Step::Current, Step::ToCome, Step::ToCome}, "Install Ollama"},
        {Readiness::needsUpdate("0.19.2"), {Step::Current, Step::ToCome, Step::ToCome}, "Update Ollama"},
        {Readiness::notRunning(), {Step::Done, Step::Current, Step::ToCome}, "Install Ollama"},
        {Readiness::needsModel(), {Step::Done, Step::Done, Step::Current}, "Install Ollama"},
        {Readiness::ready(), {Step::Done, Step::Done, Step::Current}, "Install Ollama"},
    };
    for (const auto& c : cases) {
        GuideFixture fixture;
        fixture.engine.show(c.setup);
        EXPECT_EQ((std::array{fixture.guide.installState(), fixture.guide.startState(), fixture.guide.modelState()}),
                  c.steps);
        EXPECT_EQ(fixture.guide.installTitle(), c.installTitle);
    }
    GuideFixture fixture;
    // One guide is taken through two states here, to show that the text follows the engine and is
    // not fixed at the first report.
    fixture.engine.show(Readiness::needsUpdate("0.19.2"));
    EXPECT_TRUE(fixture.guide.installText().contains("(0.19.2)")) << fixture.guide.installText().toStdString();
    fixture.engine.show(Readiness::notInstalled());
    EXPECT_TRUE(fixture.guide.installText().contains("ollama.com")) << fixture.guide.installText().toStdString();
}

TEST(ModelSetupGuide, AChangeOfTheEngineReachesTheGuide) {
    GuideFixture fixture;
    QSignalSpy changed(&fixture.guide, &ModelSetupGuide::changed);
    // A running download without a known progress is shown as 0%.
    fixture.engine.show(Readiness::needsModel(), true, std::nullopt);
    EXPECT_GE(changed.count(), 2);  // the readiness, then the download
    EXPECT_EQ(fixture.guide.downloadLabel(), "Downloading the model… 0%");
    changed.clear();
    // Readiness and pulling are the same as before and the progress alone differs, so exactly one
    // change arrives. The label rounds: 0.425 is 42.5 percent and reads 43%.
    fixture.engine.show(Readiness::needsModel(), true, 0.425);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(fixture.guide.downloadLabel(), "Downloading the model… 43%");
    fixture.engine.show(Readiness::needsModel(), false, 0.425, "disk full");
    EXPECT_EQ(fixture.guide.downloadError(), "Download failed: disk full");
}

TEST(ModelSetupGuide, WatchesTheServerWhileOnScreenAndNotWhileItDownloads) {
    GuideFixture fixture;
    fixture.engine.show(Readiness::notRunning());
    fixture.scheduler.advance(60);
    EXPECT_EQ(fixture.engine.refreshes, 0);  // not on screen

    fixture.guide.setActive(true);
    EXPECT_EQ(fixture.engine.refreshes, 1);  // at once
    // Stops a tenth of a second short of the period, then completes it, which pins the second
    // check to the full period after the first.
    fixture.scheduler.advance(ModelSetupGuide::checkPeriod - 0.1);
    EXPECT_EQ(fixture.engine.refreshes, 1);
    fixture.scheduler.advance(0.1);
    EXPECT_EQ(fixture.engine.refreshes, 2);

    // The guide is still active, yet three periods of downloading bring no check. Once the
    // download is over, one further period brings one.
    fixture.engine.show(Readiness::needsModel(), true, 0.1);
    fixture.scheduler.advance(3 * ModelSetupGuide::checkPeriod);
    EXPECT_EQ(fixture.engine.refreshes, 2);
    fixture.engine.show(Readiness::needsModel());
    fixture.scheduler.advance(ModelSetupGuide::checkPeriod);
    EXPECT_EQ(fixture.engine.refreshes, 3);

    // Ready: the watch ends; leaving and coming back checks at once again.
    fixture.engine.show(Readiness::ready());
    fixture.scheduler.advance(3 * ModelSetupGuide::checkPeriod);
    EXPECT_EQ(fixture.engine.refreshes, 3);
    // The server is down again, but the guide leaves the screen before any time passes, so the
    // three periods that follow stay without a check.
    fixture.engine.show(Readiness::notRunning());
    fixture.guide.setActive(false);
    fixture.scheduler.advance(3 * ModelSetupGuide::checkPeriod);
    EXPECT_EQ(fixture.engine.refreshes, 3);
    fixture.guide.setActive(true);
    EXPECT_EQ(fixture.engine.refreshes, 4);
}

TEST(ModelSetupGuide, StartingTheServerChecksItThreeSecondsLater) {
    GuideFixture fixture;
    fixture.engine.show(Readiness::notRunning());
    // The guide was never made active, so the one refresh counted below comes from starting the
    // server and not from the periodic watch.
    fixture.guide.startServer();
    EXPECT_EQ(fixture.engine.starts, 1);
    fixture.scheduler.advance(ModelSetupGuide::startCheckDelay - 0.1);
    EXPECT_EQ(fixture.engine.refreshes, 0);
    fixture.scheduler.advance(0.1);
    EXPECT_EQ(fixture.engine.refreshes, 1);
}

TEST(ModelSetupGuide, CopiesACommandAndSaysSoForTheRestOfItsLife) {
    GuideFixture fixture;
    EXPECT_FALSE(fixture.guide.pullCopied());
    fixture.guide.copy(fixture.guide.pullCommand());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "ollama pull gemma4:e2b");
    EXPECT_TRUE(fixture.guide.pullCopied());
    EXPECT_FALSE(fixture.guide.installCopied());
    // Copying the second command must not take back the mark of the first: both stay set.
    fixture.guide.copy(fixture.guide.installCommand());
    EXPECT_TRUE(fixture.guide.pullCopied());
    EXPECT_TRUE(fixture.guide.installCopied());
}

TEST(ModelSetupGuide, ADownloadIsAskedForOnlyWhileNoneRuns) {
    GuideFixture fixture;
    // The request is observed as a signal of the engine, since pullModel of the scripted engine
    // does nothing.
    QSignalSpy requested(&fixture.engine, &AIEngine::modelDownloadRequested);
    fixture.engine.show(Readiness::needsModel(), true);
    fixture.guide.downloadModel();
    EXPECT_EQ(requested.count(), 0);
    fixture.engine.show(Readiness::needsModel());
    fixture.guide.downloadModel();
    EXPECT_EQ(requested.count(), 1);
}

}  // namespace
}  // namespace sentora
