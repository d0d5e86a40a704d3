/*
 * Checks the arcs from home to each destination, the cache that keeps their points and the land
 * dots of the globe. GlobeArcs takes host pointers, a Sources value with the home, selection,
 * surges and icon lookups, and a GlobeCache. It leaves out hosts that cannot have an arc and, past
 * 280 arcs, sorts by importance and cuts the rest. The land tests use no arcs: they parse small
 * texts and the bundled file, where malformed input gives no dots.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "globe/GlobeArcs.h"
#include "globe/GlobeCache.h"
#include "globe/GlobeSamples.h"
#include "globe/LandDots.h"
#include "support/TestPaths.h"

namespace sentora {
namespace {

using GlobeSamples::host;
using GlobeSamples::place;
using GlobeSamples::pointers;
using Kind = tolva::ArcStyle::Kind;

// The arc tests need a cache but no land, so they share this empty one. At namespace scope it
// outlives the caches made from it.
const LandDots noLand;

GlobeArcs::Sources sources() {
    GlobeArcs::Sources sources;
    sources.home = place(48.86, 2.35, "FR");
    return sources;
}

// Reduces arcs to their destination names, so that order and membership can be compared at once.
std::vector<std::string> remotes(const std::vector<GlobeArc>& arcs) {
    std::vector<std::string> names;
    for (const auto& arc : arcs) names.push_back(arc.id.remote);
    return names;
}

// `count` allowed destinations in the United States, the first with the fewest bytes.
std::vector<HostSummary> many(std::size_t count) {
    std::vector<HostSummary> hosts;
    for (std::size_t i = 0; i < count; ++i)
        hosts.push_back(host("h" + std::to_string(i), place(40, -100, "US"), 1000 + i));
    return hosts;
}

TEST(GlobeArcs, UpTo280ArcsKeepTheListsOrderBeyondTheMostImportantAreKept) {
    GlobeCache cache(noLand);
    auto hosts = many(280);
    const auto kept = GlobeArcs::visibleArcs(pointers(hosts), sources(), cache);
    ASSERT_EQ(kept.size(), 280u);
    EXPECT_EQ(kept.front().id.remote, "h0") << "unsorted";

    // Of 283 hosts, two lose their arcs below. Without the last host 280 arcs remain, and with it
    // 281, which tests both sides of the limit.
    hosts = many(283);
    hosts[5].verdict = tolva::Action::deny;
    hosts[6].blockedCount = 3;
    hosts[7].geo.reset();                // no location: no arc
    hosts[8].geo = sources().home;       // at home: no arc
    // h9 keeps its coordinates and just the country changes. It still gets an arc, so being at
    // home is a matter of place, not of country.
    hosts[9].geo.edit().country = "FR";  // elsewhere in France: an arc
    auto picked = sources();
    picked.selected = hosts[1].key;
    // Takes h282 away for the case of exactly 280. It comes back below with 5000 bytes, more than
    // any other host.
    hosts.pop_back();
    const auto exactly = GlobeArcs::visibleArcs(pointers(hosts), picked, cache);
    ASSERT_EQ(exactly.size(), 280u);
    EXPECT_EQ(exactly.front().id.remote, "h0") << "280 arcs come as the hosts came, the selected one too";
    hosts.push_back(host("h282", place(40, -100, "US"), 5000));
    const auto full = GlobeArcs::visibleArcs(pointers(hosts), picked, cache);
    ASSERT_EQ(full.size(), 280u);
    const auto names = remotes(full);
    // h5, h6 and h1 have few bytes, so their places at the front come from their state. Size
    // decides only after that.
    EXPECT_EQ(std::vector(names.begin(), names.begin() + 4), (std::vector<std::string>{"h1", "h5", "h6", "h282"}))
        << "selected, blocked, partly blocked, then the largest";
    // h0 has the fewest bytes and nothing else in its favour.
    EXPECT_EQ(std::count(names.begin(), names.end(), "h0"), 0) << "281 arcs: the one that sorts last goes";
    EXPECT_EQ(GlobeArcs::drawPriority(full[0], picked.selected), 3);
    EXPECT_EQ(full[1].style, Kind::blocked);
    EXPECT_EQ(full[2].style, Kind::partlyBlocked);
    EXPECT_TRUE(GlobeArcs::visibleArcs({}, picked, cache).empty());
}

TEST(GlobeArcs, AnArcCarriesItsDestinationsLook) {
    GlobeCache cache(noLand);
    HostSummary plain = host("api.example", place(35.7, 139.7, "JP"), 300);
    plain.bytesOut = 200;
    plain.category = tolva::Category::telemetry;
    auto from = sources();
    from.appIcon = [](const tolva::AppIdentity&) { return GlobeSamples::swatch(Qt::green); };
    from.logo = [](const tolva::Brand&) { return GlobeSamples::swatch(Qt::blue); };
    // makeArc returns an optional, which may be dereferenced here because the host has a location
    // away from home.
    auto arc = *GlobeArcs::makeArc(plain, from, cache);
    EXPECT_EQ(arc.categoryColor, globeColor(tolva::Category::telemetry));
    // Both directions count: 300 from the helper and 200 sent.
    EXPECT_EQ(arc.bytes, 500u);
    EXPECT_EQ(arc.label, "example");
    // A logo lookup is set, but without a brand there is nothing to look up. The app icon does not
    // depend on the brand.
    EXPECT_TRUE(arc.logo.isNull());
    EXPECT_FALSE(arc.appIcon.isNull());
    EXPECT_TRUE(arc.capture.empty());
    EXPECT_EQ(arc.points->size(), 49u);
    // Places are given in degrees and the arc's end is in radians.
    EXPECT_NEAR(arc.end.lat, 35.7 * M_PI / 180, 1e-12);

    plain.brand = tolva::Brand{"Example Corp", "example.com", 0x112233};
    from.surges = {{"JP", {}}};
    // Capture is looked up by the host's key, and the first of the two flags is the camera.
    from.capture = {{plain.key, {true, false}}};
    arc = *GlobeArcs::makeArc(plain, from, cache);
    EXPECT_EQ(arc.categoryColor, GlobePalette::surge) << "a surging country is red whatever the category";
    EXPECT_EQ(arc.label, "Example Corp · example");
    EXPECT_FALSE(arc.logo.isNull());
    EXPECT_TRUE(arc.capture.camera);
}

TEST(GlobeCache, ArcPointsAreComputedOncePerDestinationAndBounded) {
    GlobeCache cache(noLand);
    const HostKey key{"T:app", "a"};
    const auto first = cache.arc(key, {48, 2}, {40, -74});
    EXPECT_EQ(cache.arc(key, {48, 2}, {40, -74}), first) << "the same points, not computed again";
    // The key is the same but the end has moved. Points kept under the key alone would draw the
    // arc to the old place.
    const auto moved = cache.arc(key, {48, 2}, {41, -74});
    EXPECT_NE(moved, first);
    EXPECT_EQ(cache.arc(key, {48, 2}, {41, -74}), moved) << "the entry was replaced";
    // Each new name adds an entry, and the loop stops once the count is one past the limit.
    for (int i = 0; cache.arcCount() <= GlobeCache::arcMemoLimit; ++i)
        cache.arc({"T:app", std::to_string(i)}, {0, 0}, {1, 1});
    EXPECT_EQ(cache.arcCount(), GlobeCache::arcMemoLimit + 1);
    // The size is tested before an entry is added, so the cache may stand one over the limit until
    // this next call empties it.
    cache.arc({"T:app", "new"}, {0, 0}, {1, 1});
    EXPECT_EQ(cache.arcCount(), 1u) << "emptied whole, then the new entry kept";
}

TEST(LandDots, ReadsPairsOfTenthsOfADegreeAndNothingElse) {
    const auto land = LandDots::parse(tolva::JSON::bytesOf("[0, 0, 100]"));
    // Latitude and longitude come in pairs, so the third number has no partner and is dropped.
    ASSERT_EQ(land.dots.size(), 1u);
    EXPECT_EQ(land.dots[0].lat, 0);
    // Latitude 0 and longitude 0 lie on the x axis of the unit sphere.
    EXPECT_DOUBLE_EQ(land.dots[0].x, 1);
    const auto tokyo = LandDots::parse(tolva::JSON::bytesOf("[357, 1397]"));
    EXPECT_NEAR(tokyo.dots.at(0).lon, 139.7 * M_PI / 180, 1e-12);
    // One bad value or a missing bracket discards the whole text: the last case has a complete
    // pair and still gives no dots.
    for (const char* bad : {"{\"a\": 1}", "[\"1\", \"2\"]", "[1.5, 2]", "", "[1, 2"}) {
        EXPECT_TRUE(LandDots::parse(tolva::JSON::bytesOf(bad)).dots.empty()) << bad;
    }
    // A missing file gives an empty land, not an error, so a caller sees no difference between
    // missing and malformed.
    EXPECT_TRUE(LandDots::read("/nonexistent/LandDots.json").dots.empty());
}

TEST(LandDots, TheBundledLandCoversTheContinents) {
    const auto land = LandDots::read(std::string(TOLVA_TEST_FIXTURES) + "/../../Sentora/Resources/LandDots.json");
    // Guards the checks below: with no dots, the ocean checks would pass for the wrong reason.
    ASSERT_GT(land.dots.size(), 8'000u);
    // Within a degree of a dot: the dots stand a degree apart.
    const auto onLand = [&](double lat, double lon) {
        const double la = lat * M_PI / 180, lo = lon * M_PI / 180;
        // The place as a unit vector. Its dot product with a land dot is the cosine of the angle
        // between them, so a value above cos(1 degree) means closer than one degree. This also
        // works across the antimeridian, where comparing longitudes would fail.
        const double x = std::cos(la) * std::cos(lo), y = std::cos(la) * std::sin(lo), z = std::sin(la);
        return std::any_of(land.dots.begin(), land.dots.end(), [&](const LandDots::Dot& dot) {
            return dot.x * x + dot.y * y + dot.z * z > std::cos(M_PI / 180);
        });
    };
    EXPECT_TRUE(onLand(48.86, 2.35));   // Paris
    EXPECT_TRUE(onLand(-23.5, -46.6));  // São Paulo
    EXPECT_TRUE(onLand(-80, 0));        // Antarctica
    EXPECT_TRUE(onLand(66, -178));      // Chukotka, across the antimeridian
    EXPECT_FALSE(onLand(0, -140));      // the Pacific
    EXPECT_FALSE(onLand(45, -35));      // the Atlantic
}

}  // namespace
}  // namespace sentora
