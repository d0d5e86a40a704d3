/*
 * Draws frames onto a canvas that records calls instead of painting, then checks the recorded
 * layers, pens, paths, fills and opacities. Most tests adjust a sample frame, pass it to drawn and
 * pick out the calls of one layer; drawn uses a fresh cache, so what one drawing kept cannot
 * affect the next. The land test holds on to its own cache instead, to count how often the land is
 * sorted again. The hit test draws nothing and asks the frame directly what lies under a point.
 */
#include <gtest/gtest.h>

#include "foundation/RawValue.h"
#include "geo/ArcPoint.h"
#include "globe/GlobeCache.h"
#include "globe/GlobeRenderer.h"
#include "globe/GlobeSamples.h"
#include "globe/LandDots.h"
#include "globe/RecordingCanvas.h"

namespace sentora {
namespace {

using Kind = tolva::ArcStyle::Kind;
using Call = RecordingCanvas::Call;
using GlobeSamples::arc;

// A little land: a ring of dots round Europe and one in the Pacific.
const LandDots& someLand() {
    // Ten numbers, two to a dot, make five dots. The land test counts on four of them facing the
    // sample view and one lying behind.
    static const LandDots land =
        LandDots::parse(tolva::JSON::bytesOf("[480, 20, 500, 100, 400, -40, 600, 300, 0, -1500]"));
    return land;
}

std::vector<std::string> names(const std::vector<GlobeLayer>& layers) {
    std::vector<std::string> texts;
    for (const auto layer : layers) texts.emplace_back(tolva::rawValue(layer));
    return texts;
}

RecordingCanvas drawn(const GlobeRenderer& frame) {
    GlobeCache cache(someLand());
    RecordingCanvas canvas;
    frame.draw(canvas, cache);
    return canvas;
}

TEST(GlobeRenderer, DrawsItsLayersInOrder) {
    GlobeRenderer frame = GlobeSamples::frame();
    frame.ring = GlobeRenderer::layoutRing({{"FR", 1, 5000, GlobePalette::ring[0]}});
    frame.arcs = {arc("a", {40, -74})};
    frame.arcs[0].capture.camera = true;
    frame.liveRates = [](const HostKey&) { return LiveRate{300, 300}; };
    frame.sun = tolva::Coord{-10, 120};  // night over the Americas
    EXPECT_EQ(names(drawn(frame).layers()),
              (std::vector<std::string>{"atmosphere", "sphere", "land", "night", "rim", "ring", "arcs", "endMarkers",
                                        "pins", "moons", "captureBadges", "home"}));

    frame.arcs.clear();
    frame.ring.clear();
    frame.sun.reset();
    EXPECT_EQ(names(drawn(frame).layers()), (std::vector<std::string>{"atmosphere", "sphere", "land", "rim", "home"}));
    // The sun is back, so the missing night layer comes from the theme and not from a missing sun.
    frame.sun = tolva::Coord{0, 0};
    frame.theme = GlobeTheme::killSwitch;
    frame.origin = {-40, 170};  // home behind the globe
    EXPECT_EQ(names(drawn(frame).layers()), (std::vector<std::string>{"atmosphere", "sphere", "land", "rim"}))
        << "the kill switch shows no night";
}

TEST(GlobeRenderer, ArcsAreStrokedByStyleSelectionAndRate) {
    // Expected widths start from 1.1, or 1.6 for a blocked arc; selection adds 1.3, and the rate
    // adds up to 4.5 on an allowed arc. The glow is 4 times the line's width, or 3.2 times once
    // the rate widens it: selected at 1e9 gives 1.1 + 1.3 + 4.5 = 6.9, and 6.9 times 3.2 is 22.08.
    // A blocked arc gets no boost even at 1e7.
    struct Case {
        Kind style;
        bool selected;
        double rate;
        double width, glowWidth, opacity;
        bool dashed;
    } const cases[] = {
        {Kind::partlyBlocked, false, 0, 1.1, 4.4, 0.7, true},
        {Kind::partlyBlocked, true, 0, 2.4, 9.6, 0.95, true},
        {Kind::blocked, false, 1e7, 1.6, 6.4, 0.95, true},
        {Kind::blocked, true, 0, 2.9, 11.6, 0.95, true},
        {Kind::allowed, false, 0, 1.1, 4.4, 0.7, false},
        {Kind::allowed, false, 1000, 1.1, 4.4, 0.7, false},  // the boost needs more than 1,000 B/s
        {Kind::allowed, false, 1e6, 5.6, 17.92, 0.95, false},
        {Kind::allowed, true, 1e9, 6.9, 22.08, 0.95, false},  // capped at 4.5
    };
    for (const auto& c : cases) {
        GlobeRenderer frame = GlobeSamples::frame();
        frame.arcs = {arc("a", {40, -20}, c.style)};
        if (c.selected) frame.selected = frame.arcs[0].id;
        frame.liveRates = [&c](const HostKey&) { return LiveRate{0, c.rate}; };
        const RecordingCanvas canvas = drawn(frame);
        const auto strokes = canvas.in(GlobeLayer::arcs, RecordingCanvas::Kind::stroke);
        // Each arc gives two strokes, the wide glow first so that the line lies on top of it.
        ASSERT_EQ(strokes.size(), 2u);
        const QPen& glow = strokes[0]->pen;
        const QPen& line = strokes[1]->pen;
        const std::string what =
            std::to_string(static_cast<int>(c.style)) + (c.selected ? " selected " : " ") + std::to_string(c.rate);
        EXPECT_NEAR(line.widthF(), c.width, 1e-9) << what;
        EXPECT_NEAR(glow.widthF(), c.glowWidth, 1e-9) << what;
        EXPECT_NEAR(line.color().alphaF(), c.opacity, 0.005) << what;
        EXPECT_EQ(line.capStyle(), Qt::RoundCap);
        EXPECT_EQ(line.miterLimit(), 10);
        for (const QPen* pen : {&glow, &line}) {
            if (c.dashed) {
                // Qt counts dashes in pen widths; on screen they are 5 points on, 4 off, the glow's too.
                ASSERT_EQ(pen->dashPattern().size(), 2) << what;
                // At a width of 1.6 the first entry is 5 / 1.6 = 3.125, while the 6.4 wide glow
                // needs 0.78125 for the same length on screen.
                EXPECT_NEAR(pen->dashPattern()[0] * pen->widthF(), 5, 1e-9) << what;
                EXPECT_NEAR(pen->dashPattern()[1] * pen->widthF(), 4, 1e-9) << what;
            } else {
                EXPECT_EQ(pen->style(), Qt::SolidLine) << what;
            }
        }
    }
}

// The arcs' points are turned with the view's sines and cosines worked out once; the lines drawn
// must be those the projection gives, breaks where an arc dips behind the globe included.
TEST(GlobeRenderer, ArcsAreDrawnWhereTheProjectionPutsThem) {
    const tolva::Coord destinations[] = {{40.7, -74}, {-33.9, 151.2}, {35.7, 139.7}, {-33.4, -70.6}, {64.1, -21.9}};
    const struct View {
        // Views near both poles (1.45 radians is about 83 degrees) and on or near the date line,
        // where longitudes wrap and arcs pass out of sight.
        double lat0, lon0;
    } views[] = {{0.75, 0.1}, {-1.45, 3.0}, {1.45, -3.1}, {0, M_PI}, {0.3, -2.0}, {-0.6, 2.6}};
    int breaks = 0;
    for (const View& view : views) {
        GlobeRenderer frame = GlobeSamples::frame();
        frame.ortho.lat0 = view.lat0;
        frame.ortho.lon0 = view.lon0;
        for (const auto& to : destinations) frame.arcs.push_back(arc(std::to_string(to.lat), to));
        const RecordingCanvas canvas = drawn(frame);
        const auto strokes = canvas.in(GlobeLayer::arcs, RecordingCanvas::Kind::stroke);
        ASSERT_EQ(strokes.size(), 2 * std::size(destinations));
        for (std::size_t i = 0; i < std::size(destinations); ++i) {
            QPainterPath expected;
            bool drawing = false;
            // The 48 steps must match those GlobeSamples::arc uses, or the paths would differ in
            // their number of elements.
            for (const auto& p : tolva::ArcPoint::greatCircle(GlobeSamples::paris, destinations[i], 48)) {
                const auto projected = frame.ortho.project(p.lat, p.lon, p.alt);
                if (!projected.visible) {
                    // Adds one only when a line was being drawn; hidden points at the start or
                    // after another hidden point add nothing.
                    breaks += drawing;
                    drawing = false;
                    continue;
                }
                const QPointF at(projected.point.x, projected.point.y);
                // After a gap the path starts anew, so no line is drawn across the hidden part.
                drawing ? expected.lineTo(at) : expected.moveTo(at);
                drawing = true;
            }
            const std::string what =
                std::to_string(view.lat0) + " " + std::to_string(view.lon0) + " arc " + std::to_string(i);
            // Arc i owns strokes 2i and 2i + 1, its glow and its line, which share one path. This
            // relies on the arcs being drawn in the order they were added.
            for (const auto* stroke : {strokes[2 * i], strokes[2 * i + 1]}) {
                ASSERT_EQ(stroke->path.elementCount(), expected.elementCount()) << what;
                for (int e = 0; e < expected.elementCount(); ++e) {
                    const auto got = stroke->path.elementAt(e), want = expected.elementAt(e);
                    EXPECT_EQ(got.type, want.type) << what;
                    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
                    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
                }
            }
        }
    }
    EXPECT_GT(breaks, 0) << "some arcs pass behind the globe";
}

TEST(GlobeRenderer, DotsFlowOnlyAlongAllowedArcsAndGrowWithTheRate) {
    // The expected counts fit the base 10 logarithm of a rate less one, cut to a whole number and
    // held between 0 and 8: 1e4 gives 3, 1e5 gives 4, 150 gives 1, 99 gives 0 and 1e12 gives 8. In
    // the fourth case 100 alone would give one dot, but the total is too low.
    const struct Case {
        Kind style;
        LiveRate rate;  // in, out
        std::size_t sendDots, receiveDots;
    } cases[] = {
        {Kind::allowed, {150, 99}, 0, 1},  {Kind::allowed, {0, 1e9}, 8, 0},   {Kind::allowed, {0, 1e12}, 8, 0},
        {Kind::allowed, {50, 100}, 0, 0},  // 150 in all: below 200, no dots
        {Kind::allowed, {1e4, 1e5}, 4, 3}, {Kind::blocked, {1e6, 1e6}, 0, 0}, {Kind::partlyBlocked, {1e6, 1e6}, 0, 0},
    };
    for (const auto& c : cases) {
        GlobeRenderer frame = GlobeSamples::frame();
        frame.reduceMotion = true;
        frame.arcs = {arc("a", {50, 10}, c.style)};
        frame.liveRates = [&c](const HostKey&) { return c.rate; };
        std::size_t white = 0, coloured = 0;
        const RecordingCanvas canvas = drawn(frame);
        for (const Call* call : canvas.in(GlobeLayer::arcs, RecordingCanvas::Kind::fill)) {
            if (call->brush.color().alpha() < 255) continue;  // a dot's glow
            (call->brush.color() == QColor(Qt::white) ? white : coloured) += 1;
        }
        EXPECT_EQ(white, c.sendDots) << c.rate.in << " " << c.rate.out;
        EXPECT_EQ(coloured, c.receiveDots) << c.rate.in << " " << c.rate.out;
    }
}

TEST(GlobeRenderer, PinsAreCappedAtFortyAndKeepClearOfEachOther) {
    GlobeRenderer frame = GlobeSamples::frame();
    // Fifty branded destinations far apart, then one next to the first, then one with nothing
    // to show.
    for (int i = 0; i < 50; ++i) {
        // A grid 8 degrees apart with bytes falling by one each time, so the order of the pins is
        // fixed: i = 23 is at 16° N, 16° W with 9,977 bytes.
        auto sample = arc("far" + std::to_string(i), {(i / 10) * 8.0, -40 + (i % 10) * 8.0}, Kind::allowed, 10'000 - i);
        sample.brand = tolva::Brand{"B" + std::to_string(i), "", 0x123456};
        frame.arcs.push_back(sample);
    }
    auto near = arc("near", {0.2, -40}, Kind::allowed, 20'000);
    near.appIcon = GlobeSamples::swatch(Qt::red);
    frame.arcs.push_back(near);
    // Has the most bytes of all, so it would come first if it could have a pin.
    frame.arcs.push_back(arc("bare", {10, 2}, Kind::allowed, 1'000'000));
    frame.arcs.back().logo = GlobeSamples::swatch(Qt::blue);  // a logo without brand or icon: no pin
    const auto stems = [](const RecordingCanvas& canvas) {
        std::vector<QPointF> found;
        for (const Call* call : canvas.in(GlobeLayer::pins, RecordingCanvas::Kind::stroke)) {
            // A stem is a plain line, a move and one line segment, and its first element is the
            // destination on the ground.
            if (call->path.elementCount() == 2) found.push_back(call->path.elementAt(0));
        }
        return found;
    };
    const auto placed = stems(drawn(frame));
    EXPECT_EQ(placed.size(), 40u);
    // Counts the stems standing on an arc's destination. The two neighbours are 0.2 degrees apart,
    // at most 1.3 points at this radius of 378, which is still enough to tell them apart.
    const auto at = [&](const GlobeArc& sample) {
        const auto p = frame.ortho.project(sample.end.lat, sample.end.lon).point;
        return std::count(placed.begin(), placed.end(), QPointF(p.x, p.y));
    };
    EXPECT_EQ(at(frame.arcs[50]), 1) << "the busiest pin comes first";
    EXPECT_EQ(at(frame.arcs[0]), 0) << "its neighbour overlaps it";
    EXPECT_EQ(at(frame.arcs[51]), 0);

    // Selection goes before bytes: the arc with 10,000 now holds the place and the one with 20,000
    // gives way.
    frame.selected = frame.arcs[0].id;
    const auto withSelection = stems(drawn(frame));
    const auto p0 = frame.ortho.project(frame.arcs[0].end.lat, frame.arcs[0].end.lon).point;
    const auto pNear = frame.ortho.project(frame.arcs[50].end.lat, frame.arcs[50].end.lon).point;
    EXPECT_EQ(std::count(withSelection.begin(), withSelection.end(), QPointF(p0.x, p0.y)), 1)
        << "the selected pin stays";
    EXPECT_EQ(std::count(withSelection.begin(), withSelection.end(), QPointF(pNear.x, pNear.y)), 0)
        << "the others keep clear of it";
}

TEST(GlobeRenderer, MoonsBadgesAndFadingFollowTheArcsState) {
    GlobeRenderer frame = GlobeSamples::frame();
    frame.sun = tolva::Coord{0, 100};  // night over the Atlantic and the Americas
    // Busy and quiet lie some 120 degrees of longitude from the sun and so in the night; day is 70
    // degrees away, in daylight. So quiet lacks a moon for its 199 bytes a second, and day for its
    // position.
    frame.arcs = {arc("busy", {40, -20}), arc("quiet", {41, -21}), arc("day", {50, 30})};
    frame.arcs[0].capture = {true, true};
    frame.arcs[0].country = "US";
    frame.highlightCountry = "US";
    frame.liveRates = [](const HostKey& key) {
        return key.remote == "quiet" ? LiveRate{100, 99} : LiveRate{1000, 1000};
    };
    const RecordingCanvas canvas = drawn(frame);
    const auto moonFills = canvas.in(GlobeLayer::moons, RecordingCanvas::Kind::fill);
    EXPECT_EQ(moonFills.size(), 2u) << "one moon (glow and crescent): the quiet one and the one in daylight have none";
    const auto badges = canvas.in(GlobeLayer::captureBadges, RecordingCanvas::Kind::fill);
    ASSERT_EQ(badges.size(), 1u);
    EXPECT_EQ(badges[0]->brush.color(), GlobePalette::camera) << "the camera wins over the microphone";
    std::vector<double> opacities;
    for (const Call* call : canvas.in(GlobeLayer::arcs, RecordingCanvas::Kind::stroke))
        opacities.push_back(call->opacity);
    ASSERT_GE(opacities.size(), 8u);
    EXPECT_EQ(opacities[0], 1) << "the highlighted country's arc";
    EXPECT_NEAR(opacities.back(), 0.18, 1e-12) << "an arc without a country fades";
}

TEST(GlobeRenderer, LandIsBucketedAgainOnlyWhenTheViewOrTheQuarterDegreeSunMoves) {
    GlobeCache cache(someLand());
    RecordingCanvas canvas;
    GlobeRenderer frame = GlobeSamples::frame();
    frame.sun = tolva::Coord{10.0, 20.0};
    // Both are captured by reference, so the draws share one cache and see each change made to the
    // frame.
    const auto draw = [&] {
        frame.drawLand(canvas, cache);
        return cache.landBuilds;
    };
    EXPECT_EQ(draw(), 1u);
    EXPECT_EQ(draw(), 1u);
    frame.sun = tolva::Coord{10.1, 20.1};
    EXPECT_EQ(draw(), 1u) << "the same quarter degrees";
    // In quarter degrees, rounded to the nearest, 10.1 and 20.1 become 40 and 80 like 10.0 and
    // 20.0, while 10.2 becomes 41.
    frame.sun = tolva::Coord{10.2, 20.0};
    EXPECT_EQ(draw(), 2u);
    // The view is compared exactly, without the rounding the sun gets.
    frame.ortho.lon0 += 1e-9;
    EXPECT_EQ(draw(), 3u) << "any turn";
    frame.ortho.radius *= 2;
    EXPECT_EQ(draw(), 4u);
    frame.theme = GlobeTheme::killSwitch;
    EXPECT_EQ(draw(), 5u);
    EXPECT_FALSE(cache.sunKey);
    for (const auto& bucket : cache.nightBuckets) EXPECT_TRUE(bucket.empty()) << "no night in the kill switch";
    std::size_t dots = 0;
    for (const auto& bucket : cache.buckets) dots += bucket.size();
    EXPECT_EQ(dots, 4u) << "four dots face the viewer; the Pacific one is behind";

    const struct {
        double brightness;
        std::size_t bucket;
    } buckets[] = {{0, 0}, {0.124, 0}, {0.125, 1}, {0.875, 7}, {1, 7}};
    // Brightness times 8, cut to a whole number and held to 7: 0.124 gives 0.992 and so bucket 0,
    // and 1 gives 8 and so the last bucket.
    for (const auto& b : buckets) EXPECT_EQ(GlobeRenderer::landBucket(b.brightness), b.bucket) << b.brightness;
}

TEST(GlobeRenderer, HitTestsFindTheRingAndTheConnections) {
    GlobeRenderer frame = GlobeSamples::frame(800, 600);
    frame.ring = GlobeRenderer::layoutRing({{"FR", 0.5, 1, {}}, {"DE", 0.5, 1, {}}, {"IT", 0, 1, {}}});
    EXPECT_DOUBLE_EQ(frame.ring[2].end - frame.ring[2].start, 0.5) << "share 0 still shows half a degree";
    frame.arcs = {arc("newyork", {40.7, -74}), arc("berlin", {52.5, 13.4})};
    const auto berlin = frame.ortho.project(frame.arcs[1].end.lat, frame.arcs[1].end.lon).point;
    EXPECT_EQ(frame.hostKey({berlin.x + 12, berlin.y}, 12)->remote, "berlin");
    // 14 points up to the pin and 11 beyond it, so 25 from the destination, which is out of reach
    // by itself.
    EXPECT_EQ(frame.hostKey({berlin.x, berlin.y - 14 - 11}, 12)->remote, "berlin") << "its pin";
    const auto mid = tolva::ArcPoint::greatCircle(GlobeSamples::paris, {40.7, -74}, 48)[24];
    // Projected with its altitude, because the line is drawn raised above the ground.
    const auto onLine = frame.ortho.project(mid.lat, mid.lon, mid.alt).point;
    EXPECT_EQ(frame.hostKey({onLine.x + 5, onLine.y}, 12)->remote, "newyork") << "its line";
    EXPECT_FALSE(frame.hostKey({5, 5}, 12));
}

}  // namespace
}  // namespace sentora
