/*
 * Checks how the filter is turned on, restarted and asked whether it is on, against a fake
 * configuration store. The fake writes its loads and saves to a journal, so a test can compare the
 * order of store calls as well as the configuration left behind. It can also be told to fail at
 * loading, at saving or only at enabling. No queue is run here: outcomes are read as soon as a
 * call returns, so the fake has to complete its callbacks before that.
 */
#include <gtest/gtest.h>

#include "link/FilterPreferences.h"
#include "support/CaseName.h"
#include "support/FakeServices.h"
#include "support/Fakes.h"

namespace sentora {
namespace {

using tolva::ContentFilterConfiguration;
using Provider = ContentFilterConfiguration::Provider;

// Hands the store over to FilterPreferences but keeps a raw pointer to it, through which tests set
// its contents and failures. That pointer is good only while `preferences` lives.
struct PreferencesFixture {
    PreferencesFixture() {
        auto made = std::make_unique<FakeFilterConfigurationStore>(journal);
        // Must come before the move, which leaves `made` null.
        store = made.get();
        preferences = std::make_unique<FilterPreferences>(std::move(made));
    }

    std::expected<bool, std::string> isEnabled() {
        std::optional<std::expected<bool, std::string>> answer;
        preferences->isFilterEnabled([&](auto result) { answer = std::move(result); });
        return *answer;
    }
    // Takes the operation as a member pointer, so enabling and restarting share one way of
    // collecting an outcome.
    std::expected<void, std::string> run(void (FilterPreferences::*operation)(FilterPreferences::Done)) {
        std::optional<std::expected<void, std::string>> outcome;
        (preferences.get()->*operation)([&](auto result) { outcome = std::move(result); });
        return *outcome;
    }

    // Declared before `preferences` and so destroyed after it: the store inside was given this
    // journal.
    Journal journal;
    FakeFilterConfigurationStore* store = nullptr;
    std::unique_ptr<FilterPreferences> preferences;
};

struct EnabledCase {
    const char* name;
    std::optional<Provider> provider;
    bool isEnabled;
    bool expected;
};

class FilterPreferencesEnabled : public testing::TestWithParam<EnabledCase> {};

TEST_P(FilterPreferencesEnabled, OnlyAnEnabledConfigurationWithAProviderCounts) {
    PreferencesFixture fixture;
    fixture.store->configuration = {.providerConfiguration = GetParam().provider, .isEnabled = GetParam().isEnabled};
    EXPECT_EQ(fixture.isEnabled(), GetParam().expected);
}

// Provider present or absent, crossed with the flag on or off. Only the first of the four
// combinations is expected to count as enabled.
INSTANTIATE_TEST_SUITE_P(Configurations, FilterPreferencesEnabled,
                         testing::Values(EnabledCase{"enabledWithAProvider", Provider{}, true, true},
                                         EnabledCase{"enabledWithoutAProvider", std::nullopt, true, false},
                                         EnabledCase{"disabledWithAProvider", Provider{}, false, false},
                                         EnabledCase{"disabledWithoutAProvider", std::nullopt, false, false}),
                         caseName);

TEST(FilterPreferences, EnablingCreatesAMissingProviderAndKeepsAnExistingOne) {
    PreferencesFixture fresh;
    fresh.store->configuration = {};
    ASSERT_TRUE(fresh.run(&FilterPreferences::enableFilter));
    EXPECT_EQ(
        fresh.store->configuration,
        (ContentFilterConfiguration{.providerConfiguration = Provider{.filterSockets = true, .filterPackets = false},
                                    .localizedDescription = "Sentora",
                                    .isEnabled = true}));

    PreferencesFixture configured;
    // Both flags are the opposite of those in a newly created provider, so replacing this one by
    // the default would show.
    const Provider own{.filterSockets = false, .filterPackets = true};
    // The description starts out as "old" because, unlike the provider, it is expected to be
    // overwritten.
    configured.store->configuration = {.providerConfiguration = own, .localizedDescription = "old", .isEnabled = false};
    ASSERT_TRUE(configured.run(&FilterPreferences::enableFilter));
    EXPECT_EQ(configured.store->configuration,
              (ContentFilterConfiguration{
                  .providerConfiguration = own, .localizedDescription = "Sentora", .isEnabled = true}));
}

TEST(FilterPreferences, RestartingSavesOffThenOn) {
    PreferencesFixture fixture;
    ASSERT_TRUE(fixture.run(&FilterPreferences::restartFilter));
    // The second load shows that turning on starts from what the store holds after the first save,
    // not from a copy read before it.
    EXPECT_EQ(fixture.journal, (Journal{"filter.load", "filter.save off", "filter.load", "filter.save on"}));
    EXPECT_TRUE(fixture.store->configuration.filterEnabled());
}

TEST(FilterPreferences, FailuresReachTheCallerAndNothingIsRetried) {
    PreferencesFixture unreadable;
    unreadable.store->loadFailure = "cannot read";
    EXPECT_EQ(unreadable.isEnabled(), std::unexpected(std::string("cannot read")));
    EXPECT_EQ(unreadable.run(&FilterPreferences::enableFilter), std::unexpected(std::string("cannot read")));
    EXPECT_EQ(unreadable.run(&FilterPreferences::restartFilter), std::unexpected(std::string("cannot read")));
    // Three operations, one load each. A failed load ends the operation before any save, and the
    // restart doesn't go on to its second half.
    EXPECT_EQ(unreadable.journal, (Journal{"filter.load", "filter.load", "filter.load"}));

    // A restart whose first save fails leaves the filter as it was.
    PreferencesFixture unsaved;
    unsaved.store->saveFailure = "read-only";
    EXPECT_EQ(unsaved.run(&FilterPreferences::restartFilter), std::unexpected(std::string("read-only")));
    EXPECT_TRUE(unsaved.store->configuration.filterEnabled());

    // One that fails to turn it on again leaves it off.
    PreferencesFixture halfway;
    // Unlike saveFailure, this lets the save that turns the filter off go through and refuses the
    // one that turns it on, so the restart stops between its two halves.
    halfway.store->enableFailure = "refused";
    EXPECT_EQ(halfway.run(&FilterPreferences::restartFilter), std::unexpected(std::string("refused")));
    EXPECT_FALSE(halfway.store->configuration.isEnabled);
}

}  // namespace
}  // namespace sentora
