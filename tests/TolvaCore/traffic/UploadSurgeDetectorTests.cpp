#include <gtest/gtest.h>

#include "traffic/UploadSurgeDetector.h"

namespace tolva {
namespace {

constexpr Date start{1'000'000};

Date second(int n) { return start.addingSeconds(n); }

TEST(UploadSurgeDetector, ANewSenderSurgesOnceItsWindowPassesTheMinimum) {
    UploadSurgeDetector detector;
    for (int s = 1; s <= 8; ++s) {
        EXPECT_FALSE(detector.observe(second(s), {{"app", 600'000}})) << s;  // 4,800,000 after eight
    }
    EXPECT_TRUE(detector.observe(second(9), {{"app", 600'000}}));
    EXPECT_EQ(detector.surges.at("app"), (UploadSurge{5'400'000, second(9)}));
    EXPECT_EQ(detector.surges.at("app").perSecond(), 540'000u);

    // Renewed: the window keeps growing to ten seconds; the surge keeps its first second.
    EXPECT_TRUE(detector.observe(second(10), {{"app", 600'000}}));
    EXPECT_EQ(detector.surges.at("app"), (UploadSurge{6'000'000, second(9)}));
    // Only the byte count changing is a change; nothing changing is none.
    EXPECT_FALSE(detector.observe(second(11), {{"app", 600'000}}));
}

TEST(UploadSurgeDetector, ABusySenderNeedsTenTimesItsUsualVolume) {
    for (const auto& [window, surges] : {std::pair<std::uint64_t, bool>{99'999'999, false}, {100'000'000, true}}) {
        UploadSurgeDetector detector;
        detector.usual["app"] = 1'000'000;
        detector.recent["app"] = std::vector<std::uint64_t>(9, 10'000'000);  // 90,000,000 so far
        detector.observe(second(1), {{"app", window - 90'000'000}});
        EXPECT_EQ(detector.surges.contains("app"), surges) << window;
    }
}

TEST(UploadSurgeDetector, HoldsASurgeForAMinuteAfterItsLastQualifyingSecond) {
    UploadSurgeDetector detector;
    detector.observe(second(0), {{"app", 6'000'000}});
    ASSERT_TRUE(detector.surges.contains("app"));
    // The burst stays in the window, and qualifies, until second 9; then the window is empty
    // and the surge is held, following the window, up to exactly 60 seconds later.
    for (int s = 1; s <= 69; ++s) detector.observe(second(s), {});
    EXPECT_EQ(detector.lastHit.at("app"), second(9));
    ASSERT_TRUE(detector.surges.contains("app"));
    EXPECT_EQ(detector.surges.at("app"), (UploadSurge{0, second(0)}));
    EXPECT_TRUE(detector.observe(second(70), {}));
    EXPECT_FALSE(detector.surges.contains("app"));
    EXPECT_FALSE(detector.lastHit.contains("app"));

    UploadSurgeDetector following;
    following.observe(second(0), {{"app", 6'000'000}});
    EXPECT_TRUE(following.observe(second(1), {{"app", 1000}}));  // held, with the new total
    EXPECT_EQ(following.surges.at("app").recentBytes, 6'001'000u);
}

TEST(UploadSurgeDetector, BaselinesLearnSlowlyAndSlowerDuringASurge) {
    UploadSurgeDetector detector;
    detector.observe(second(0), {{"quiet", 1200}, {"loud", 6'000'000}});
    EXPECT_DOUBLE_EQ(detector.usual.at("quiet"), 10);  // a 120th of the way from nothing to 1,200
    ASSERT_TRUE(detector.surges.contains("loud"));

    UploadSurgeDetector calm;
    calm.minBytes = 10'000'000;  // the same second is no surge here
    calm.observe(second(0), {{"loud", 6'000'000}});
    ASSERT_FALSE(calm.surges.contains("loud"));
    EXPECT_DOUBLE_EQ(calm.usual.at("loud"), 50'000);
    EXPECT_DOUBLE_EQ(detector.usual.at("loud"), 12'500);  // a quarter as far while it surges
}

TEST(UploadSurgeDetector, ForgetsASilentSenderOnceItsBaselineFallsBelowOneBytePerSecond) {
    UploadSurgeDetector detector;
    detector.observe(second(0), {{"app", 240}});  // baseline 2
    int s = 1;
    for (; detector.recent.contains("app"); ++s) {
        ASSERT_LT(s, 200);
        detector.observe(second(s), {});
        if (detector.recent.contains("app")) {
            EXPECT_GE(detector.usual.at("app"), 1.0);
        }
    }
    EXPECT_FALSE(detector.usual.contains("app"));
    // 2 x (119/120)^n < 1 first at n = 83; the window must be all zeros by then anyway.
    EXPECT_EQ(s - 1, 83);
}

TEST(UploadSurgeDetector, KeysAreAnyText) {
    UploadSurgeDetector byCountry;
    byCountry.observe(second(0), {{"DE", 5'000'000}, {"FR", 4'999'999}});
    EXPECT_TRUE(byCountry.surges.contains("DE"));
    EXPECT_FALSE(byCountry.surges.contains("FR"));
}

}  // namespace
}  // namespace tolva
