/*
 * Checks that a locator delivers one location per request and how it keeps a failure. The scripted
 * source emits its signals when the test says, and the locator passes a location on only while a
 * request is waiting.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <vector>

#include "places/OneShotLocator.h"

namespace sentora {
namespace {

// A location service that answers when the test says.
struct ScriptedSource final : PositionSource {
    void requestOne() override { ++requests; }
    int requests = 0;
};

struct Locator {
    Locator() {
        auto owned = std::make_unique<ScriptedSource>();
        source = owned.get();
        locator = std::make_unique<OneShotLocator>(std::move(owned));
    }
    void request() {
        locator->request([this](tolva::Coord where) { delivered.push_back(where); });
    }
    // Not owned: the locator owns the source, so this is valid only as long as the locator lives.
    ScriptedSource* source = nullptr;
    std::unique_ptr<OneShotLocator> locator;
    std::vector<tolva::Coord> delivered;
};

TEST(OneShotLocator, ARequestGetsOneLocation) {
    Locator f;
    Q_EMIT f.source->located({.lat = 1, .lon = 2});
    EXPECT_TRUE(f.delivered.empty()) << "nothing was asked";

    f.request();
    EXPECT_EQ(f.source->requests, 1);
    EXPECT_TRUE(f.locator->isWaiting());
    Q_EMIT f.source->located({.lat = 48.1, .lon = 11.6});
    // The first location ended the wait, so this one finds no request to answer.
    Q_EMIT f.source->located({.lat = 50, .lon = 8});
    ASSERT_EQ(f.delivered.size(), 1u) << "a second location for the same request is dropped";
    EXPECT_EQ(f.delivered[0].lat, 48.1);
    EXPECT_FALSE(f.locator->isWaiting());
    EXPECT_EQ(f.locator->error(), "");
}

TEST(OneShotLocator, AFailureIsKeptUntilTheNextRequestAndALateLocationStillCounts) {
    Locator f;
    QSignalSpy errors(f.locator.get(), &OneShotLocator::errorChanged);
    f.request();
    Q_EMIT f.source->failed("Location access was refused.");
    Q_EMIT f.source->failed("Location access was refused.");
    EXPECT_EQ(f.locator->error(), "Location access was refused.");
    EXPECT_EQ(errors.count(), 1) << "the same text again notifies nobody";
    // A failure does not end the request, which is why the location below is still delivered.
    EXPECT_TRUE(f.locator->isWaiting());

    Q_EMIT f.source->located({.lat = 1, .lon = 2});
    EXPECT_EQ(f.delivered.size(), 1u);
    EXPECT_EQ(f.locator->error(), "Location access was refused.") << "shown until asked again";

    // A new request clears the old error at once, before the source has answered, and asks the
    // source a second time.
    f.request();
    EXPECT_EQ(f.locator->error(), "");
    EXPECT_EQ(f.source->requests, 2);
}

}  // namespace
}  // namespace sentora
