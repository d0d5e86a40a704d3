/*
 * Switches the content filter off and on through the provider and checks that three things agree:
 * the configuration the provider reports, the state of the simulated flow source, and the choice
 * kept in content-filter.json. The tests start the provider, change the configuration through a
 * helper that runs the queued work, and read the file back separately from the provider's memory.
 * They also cover a second provider on the same folder, a source that refuses to start, and a kept
 * file that cannot be decoded.
 */
#include <gtest/gtest.h>

#include "provider/ProviderTestSupport.h"
#include "settings/ContentFilterConfiguration.h"

namespace tolva {
namespace {

using testing::ProviderFixture;

// Also what the provider reports before any choice has been made.
const ContentFilterConfiguration on = ContentFilterConfiguration::installed();
const ContentFilterConfiguration off = {.providerConfiguration = ContentFilterConfiguration::Provider{},
                                        .localizedDescription = "Sentora",
                                        .isEnabled = false};

struct ContentFilterTests : ProviderFixture {
    // Sets the configuration as the application does; the failure's text, if any.
    std::optional<std::string> set(const ContentFilterConfiguration& configuration) {
        // The outer optional stays empty until the completion is called; the inner one is empty
        // when the change succeeded.
        std::optional<std::optional<std::string>> outcome;
        provider->filterConfigurationDidChange(configuration, [&](auto failure) { outcome = std::move(failure); });
        // The completion writes to a local variable, so the queued work has to run before this
        // function returns.
        queue.runDue();
        EXPECT_TRUE(outcome) << "the change did not complete";
        return outcome ? *outcome : std::nullopt;
    }
    std::optional<ContentFilterConfiguration> kept() const {
        return JSON::decode<ContentFilterConfiguration>(testing::readBytes(folder / "content-filter.json"));
    }
};

TEST_F(ContentFilterTests, OffStopsTheSourceOnStartsItAndTheNextStartKeepsTheChoice) {
    EXPECT_FALSE(start());
    EXPECT_EQ(provider->filterConfiguration(), on);
    ASSERT_TRUE(source.settingsApplied());

    EXPECT_EQ(set(off), std::nullopt);
    EXPECT_TRUE(source.stopped());
    EXPECT_EQ(provider->filterConfiguration(), off);
    EXPECT_EQ(kept(), off);

    // Started again while off: the source is left alone.
    stop();
    // A fresh source has had no settings applied, so any start would show. Only the folder carries
    // the earlier choice over to the new provider.
    SimulatedFlowSource next;
    provider = FilterDataProvider::make(testing::environmentIn(folder, queue, queue, queue, queue, next));
    next.setDelegate(provider);
    stopped = false;
    std::optional<std::optional<FlowSourceError>> started;
    provider->startFilter([&](auto error) { started = std::move(error); });
    ASSERT_TRUE(started);
    // Starting while the filter is off counts as success, not as an error.
    EXPECT_FALSE(*started);
    EXPECT_FALSE(next.settingsApplied());
    EXPECT_TRUE(log.contains("the content filter is off"));

    EXPECT_EQ(set(on), std::nullopt);
    EXPECT_TRUE(next.settingsApplied());
    EXPECT_EQ(kept(), on);
}

TEST_F(ContentFilterTests, ASourceThatCannotStartLeavesTheFilterOffAndSaysWhy) {
    EXPECT_FALSE(start());
    // Turned off first, so that turning it on has to start the source again, which is where the
    // failure is planted.
    EXPECT_EQ(set(off), std::nullopt);
    source.failApplyingSettings("the queue is taken");
    EXPECT_EQ(set(on), "cannot turn the filter on: the queue is taken");
    EXPECT_EQ(provider->filterConfiguration(), off);
    // The failed attempt must not be left on disk as "on" either.
    EXPECT_EQ(kept(), off);
    EXPECT_TRUE(source.stopped());
}

TEST_F(ContentFilterTests, AKeptConfigurationThatDoesNotDecodeKeepsFiltering) {
    // Written before the start, which reads it. The text breaks off inside "false", and even so it
    // must not count as a choice to turn filtering off.
    testing::writeText(folder / "content-filter.json", "{\"isEnabled\": fals");
    EXPECT_FALSE(start());
    EXPECT_TRUE(source.settingsApplied());
    EXPECT_EQ(provider->filterConfiguration(), on);
    EXPECT_TRUE(log.contains("does not decode"));
}

}  // namespace
}  // namespace tolva
