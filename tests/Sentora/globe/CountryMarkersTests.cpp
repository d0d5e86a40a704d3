/*
 * Checks which countries get a marker on the globe, where the markers go and how they are drawn.
 * Tallies pass through candidates() to choose the countries and through place() to get a point, an
 * opacity and a lift. draw() then paints a placed marker on a canvas that records its strokes, so
 * that paths and pens can be read back. Test countries lie on the equator, where the longitude
 * alone sets how far they are from the middle of the view.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "globe/CountryMarkers.h"
#include "globe/GlobeSamples.h"
#include "globe/RecordingCanvas.h"
#include "locale/Locale.h"

namespace sentora {
namespace {

const tolva::Locale english("en");

// A country at `depth` straight east of the view's centre (latitude 0, longitude 0).
CountryTally at(std::string code, double depth, std::optional<std::uint64_t> surgeBytes = std::nullopt) {
    CountryTally tally;
    tally.code = code;
    tally.name = std::move(code);
    // On the equator the depth is the cosine of the longitude: depth 1 is the middle, 0.5 is 60
    // degrees east and 0 is the rim at 90 degrees.
    tally.lon = std::acos(depth) * 180 / std::numbers::pi;
    tally.requests = 12'000;
    if (surgeBytes) tally.surge = tolva::UploadSurge{*surgeBytes, {}};
    return tally;
}

tolva::Ortho view() {
    tolva::Ortho ortho;
    ortho.radius = 300;
    ortho.center = {400, 400};
    return ortho;
}

TEST(CountryMarkers, CandidatesAreSurgingCountriesAndTheFocusedOne) {
    const std::vector<CountryTally> tallies{at("SE", 1, 100), at("DE", 1), at("FR", 1)};
    const auto chosen = CountryMarkers::candidates(tallies, std::string("FR"));
    // DE neither surges nor has the focus, so it is left out. The others keep the order of the
    // tallies.
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].code, "SE");
    EXPECT_EQ(chosen[1].code, "FR");
    EXPECT_EQ(CountryMarkers::figure(at("FR", 1), english), "12K");
    // A surge shows its upload rate instead of the requests: 25,000,000 bytes over ten seconds are
    // 2.5 MB/s.
    EXPECT_EQ(CountryMarkers::figure(at("SE", 1, 25'000'000), english), "↑ 2.5 MB/s");
}

TEST(CountryMarkers, MarkersFadeTowardTheRimAndVanishBehindIt) {
    const std::vector<CountryTally> tallies{at("A", 0.25), at("B", 0), at("C", 0.1), at("D", 0.9)};
    const auto placed = CountryMarkers::place(tallies, view(), english);
    // B on the rim and C at depth 0.1 get no marker at all, so a caller can receive fewer markers
    // than tallies.
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].tally.code, "D") << "nearest the middle first";
    EXPECT_DOUBLE_EQ(placed[0].opacity, 1);
    // The depth went through acos and back, so this value is compared with a tolerance.
    EXPECT_NEAR(placed[1].opacity, 0.4, 1e-9);
}

TEST(CountryMarkers, OverlappingLabelsAreLiftedInSteps) {
    // Three countries at one spot: the surging one keeps its place, the others climb.
    std::vector<CountryTally> tallies{at("Quiet", 0.9), at("Surge", 0.5, 1'000'000), at("Near", 0.91)};
    // Puts all three at the same point, which overrides the depths given above.
    for (auto& tally : tallies) tally.lon = 10;
    auto placed = CountryMarkers::place(tallies, view(), english);
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].tally.code, "Surge");
    EXPECT_EQ(placed[0].lift, 0);
    // One step is 36, and a marker climbs until its label is clear of those placed before it.
    EXPECT_EQ(placed[1].lift, 36);
    EXPECT_EQ(placed[2].lift, 72);

    // Eight at one spot: lifting stops at 216 and the last ones overlap there.
    std::vector<CountryTally> crowd;
    for (int i = 0; i < 9; ++i) crowd.push_back(at("C" + std::to_string(i), 0.8));
    placed = CountryMarkers::place(crowd, view(), english);
    std::vector<double> lifts;
    for (const auto& marker : placed) lifts.push_back(marker.lift);
    // 216 is six steps of 36. That leaves seven distinct heights, and later markers share the
    // highest.
    EXPECT_EQ(lifts, (std::vector<double>{0, 36, 72, 108, 144, 180, 216, 216, 216}));

    GlobeRenderer frame = GlobeSamples::frame();
    RecordingCanvas canvas;
    // The second marker is drawn because it is lifted by 36. The first stands at its own place
    // with no lift.
    CountryMarkers::draw(canvas, frame, placed[1], {});
    const auto strokes = canvas.in(GlobeLayer::markers, RecordingCanvas::Kind::stroke);
    ASSERT_FALSE(strokes.empty());
    // Two elements are a move and a line, so the path is a single straight segment.
    EXPECT_EQ(strokes[0]->path.elementCount(), 2) << "a leader line down to the pin";
    EXPECT_EQ(strokes[0]->path.elementAt(1).y, placed[1].point.y() - 36 - 18);
}

TEST(CountryMarkers, ASurgeMarkerPulsesUnlessMotionIsReduced) {
    auto placed = CountryMarkers::place(std::vector{at("SE", 1, 25'000'000)}, view(), english);
    GlobeRenderer frame = GlobeSamples::frame();
    // Without motion the pulse has a fixed size and strength, so the numbers below do not depend
    // on the time.
    frame.reduceMotion = true;
    RecordingCanvas canvas;
    CountryMarkers::draw(canvas, frame, placed.at(0), {});
    const auto& pulse = *canvas.in(GlobeLayer::markers, RecordingCanvas::Kind::stroke).at(0);
    EXPECT_NEAR(pulse.path.boundingRect().width(), 18, 1e-9);
    EXPECT_NEAR(pulse.pen.color().alphaF(), 0.45, 0.005);
    // rgb() ignores the pen's own alpha, so the faded stroke still compares equal to the full
    // colour.
    EXPECT_EQ(pulse.pen.color().rgb(), GlobePalette::surge.rgb());
}

}  // namespace
}  // namespace sentora
