/*
 * Checks the texts that explain why blocking a destination may make sense. The first test covers
 * the wording alone; the second sends recorded connections through a real store, queue and window
 * and reads the map that the window returns for the prompt at the head.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "connections/StoreFixture.h"
#include "logos/LogoStore.h"
#include "prompts/PromptPanel.h"
#include "prompts/PromptQueue.h"
#include "prompts/PromptWindow.h"
#include "prompts/WhyBlockTexts.h"
#include "rules/RuleStoreFixture.h"
#include "system/AppIconSource.h"

namespace sentora {
namespace {

TEST(WhyBlockTexts, TheTrafficSentenceSpellsOutNothingAndCountsAppsInTheirForm) {
    struct Case {
        std::uint64_t out, in;
        int apps;
        std::string sentence;
    };
    // Units are decimal, so 2,000 bytes are 2.0 kB, and a zero amount is written as "Zero bytes".
    // The singular "app" is for exactly one; zero takes the plural.
    const Case cases[] = {
        {0, 2'000, 1, "Zero bytes sent and 2.0 kB received by 1 app so far."},
        {1'500'000, 0, 2, "1.5 MB sent and Zero bytes received by 2 apps so far."},
        {10, 20, 0, "10 bytes sent and 20 bytes received by 0 apps so far."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WhyBlockTexts::trafficSentence({.bytesOut = c.out, .bytesIn = c.in, .apps = c.apps}), c.sentence);
    }
    // A web address is cut down to its host. A file URL has no host to show, so the label keeps it
    // whole.
    EXPECT_EQ(WhyBlockTexts::sourceLabel(*tolva::URL::parse("https://policies.google.com/technologies/ads")),
              "Source: policies.google.com");
    EXPECT_EQ(WhyBlockTexts::sourceLabel(*tolva::URL::parse("file:///usr/share/doc/tracking.txt")),
              "Source: file:///usr/share/doc/tracking.txt");
}

// The panel gathers what this computer saw of the prompted destination's vendor, across its
// hosts and apps; with no store to ask it has nothing to tell.
TEST(WhyBlockTexts, ThePromptTellsWhatWasSeenOfTheVendor) {
    RuleStoreFixture rules;
    rules.make();
    StoreFixture connections;
    // The first two hosts belong to the prompted vendor and were used by different programs, so
    // 1,000 + 500 bytes give "1.5 kB" and "2 apps". The third host is a stranger whose 9,999 bytes
    // would be plain to see in the total if it were counted.
    for (const auto& [app, host, sent] :
         {std::tuple{"firefox", "stats.g.doubleclick.net", 1'000}, std::tuple{"chromium", "ad.doubleclick.net", 500},
          std::tuple{"chromium", "example.org", 9'999}}) {
        const auto flow = tolva::UUID::random();
        // Both events carry the same flow id, so the bytes reported on closing belong to the
        // connection opened before. No received bytes are given, hence "Zero bytes received"
        // below.
        connections.ingest({{.flow = flow, .app = app, .host = host, .verdict = tolva::Action::allow},
                            {.kind = tolva::FlowEvent::Kind::closed,
                             .flow = flow,
                             .app = app,
                             .host = host,
                             .out = static_cast<std::uint64_t>(sent)}});
    }
    LogoStore logos{nullptr, std::nullopt, nullptr};
    // Each call builds its own queue and window, so the two results differ only in the connection
    // store passed in. The map is returned by value and outlives both.
    const auto whyOf = [&](ConnectionStore* store) {
        PromptQueue queue{rules.clock, std::make_unique<NoPromptPanel>()};
        PromptWindow window{queue, rules.clock, logos};
        queue.setServices(rules.store.get(), store, nullptr);
        tolva::FlowEvent flow;
        flow.id = tolva::UUID::random();
        flow.app = {.signingID = "notes", .teamID = "flatpak", .path = "/app/bin/notes"};
        // Not one of the recorded hosts: the match has to be made through the vendor and not
        // through the full name. The asking program has no recorded traffic and does not raise the
        // count of apps.
        flow.remoteHost = "telemetry.doubleclick.net";
        flow.remoteIP = "142.250.74.66";
        flow.remotePort = 443;
        queue.enqueue({flow, rules.clock.now().addingSeconds(60)}, [](const tolva::PromptAnswer&) {});
        return window.why();
    };

    const auto seen = whyOf(&connections.store);
    EXPECT_FALSE(seen.value("title").toString().isEmpty());
    EXPECT_TRUE(seen.contains("whyBlock"));
    EXPECT_EQ(seen.value("seen").toString().toStdString(), "1.5 kB sent and Zero bytes received by 2 apps so far.");
    EXPECT_TRUE(seen.value("findings").toStringList().isEmpty());

    const auto unseen = whyOf(nullptr);
    // The explanation itself does not depend on recorded traffic, so the title is the same.
    // Without a store the "seen" key is left out altogether, so its presence tells whether there
    // is a sentence to show.
    EXPECT_EQ(unseen.value("title"), seen.value("title"));
    EXPECT_FALSE(unseen.contains("seen"));
}

}  // namespace
}  // namespace sentora
