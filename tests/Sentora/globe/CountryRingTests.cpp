/*
 * Checks how live traffic is divided into the ring of country slices round the globe, and how the
 * pointer finds a slice. Traffic builds hosts with known rates and passes them to
 * CountryRing::slices. The slices then feed the caption, the hover test and the hover label.
 * Angles are in degrees clockwise from the top. Small countries and those beyond the sixth share
 * one slice with an empty code.
 */
#include <gtest/gtest.h>

#include "globe/CountryRing.h"
#include "globe/GlobeSamples.h"
#include "locale/Locale.h"

namespace sentora {
namespace {

using GlobeSamples::host;
using GlobeSamples::place;

// One located destination per country, each at its own rate (bytes a second in and out).
struct Traffic {
    std::vector<HostSummary> hosts;
    // These entries point into hosts, so hosts must not grow or go away while they are in use. A
    // copied Traffic would still point at the hosts of the one it was copied from.
    std::vector<CountryRing::LiveHost> live;

    Traffic(std::vector<std::pair<std::string, double>> rates) {
        hosts.reserve(rates.size() + 2);
        for (const auto& [code, rate] : rates) hosts.push_back(host("h-" + code, place(0, 0, code)));
        hosts.push_back(host("nowhere", std::nullopt));
        hosts.push_back(host("no-country", place(1, 1, std::nullopt)));
        // Host i belongs to rate i because both lists are filled in the same order. Half the rate
        // goes each way, so in and out add up to the given figure.
        for (std::size_t i = 0; i < rates.size(); ++i)
            live.push_back({&hosts[i], {rates[i].second / 2, rates[i].second / 2}});
        // Traffic without a country counts nowhere, not even in the remainder.
        live.push_back({&hosts[rates.size()], {5000, 5000}});
        live.push_back({&hosts[rates.size() + 1], {5000, 5000}});
        live.push_back({nullptr, {5000, 5000}});
    }
    std::vector<GlobeRenderer::RingSlice> ring(const CountrySurges& surges = {}) const {
        return CountryRing::slices(live, surges);
    }
};

TEST(CountryRing, NeedsAThousandBytesASecondOfLocatedTraffic) {
    // 600 + 399 = 999, one short of the limit. The entries without a country carry 10,000 each and
    // would pass it if they counted.
    EXPECT_TRUE(Traffic({{"FR", 600}, {"DE", 399}}).ring().empty());
    EXPECT_FALSE(CountryRing::caption(Traffic({{"FR", 600}, {"DE", 399}}).ring()));
    const auto ring = Traffic({{"FR", 1000}}).ring();
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0].code, "FR");
    EXPECT_DOUBLE_EQ(ring[0].share, 1);
    EXPECT_DOUBLE_EQ(ring[0].start, 0) << "a lone slice has no gap";
    EXPECT_DOUBLE_EQ(ring[0].end, 360);
    EXPECT_EQ(*CountryRing::caption(ring), "LIVE · 1.0 kB/s");
}

TEST(CountryRing, SixCountriesAtMostEachAtLeastTwoPercent) {
    std::vector<std::pair<std::string, double>> eight;
    for (const char* code : {"AA", "BB", "CC", "DD", "EE", "FF", "GG", "HH"}) eight.emplace_back(code, 1000);
    const auto ring = Traffic(eight).ring({{"BB", {}}});
    ASSERT_EQ(ring.size(), 7u);
    for (std::size_t i = 0; i < 6; ++i) {
        // 1000 of 8000 is 0.125, or 45 degrees. The last two countries, GG and HH, make the
        // remainder of 0.25.
        EXPECT_DOUBLE_EQ(ring[i].share, 0.125);
        EXPECT_EQ(ring[i].code, eight[i].first) << "equal rates keep the codes' order";
        // The surge colour replaces BB's own and the palette does not move up: CC still takes the
        // third colour.
        EXPECT_EQ(ring[i].color, i == 1 ? GlobePalette::surge : GlobePalette::ring[i]) << i;
    }
    EXPECT_EQ(ring[6].code, "");
    EXPECT_DOUBLE_EQ(ring[6].share, 0.25);
    EXPECT_EQ(ring[6].color, GlobePalette::otherSlice);
    // Each side of a slice gives up 1.25 degrees, which leaves a gap of 2.5 between neighbours.
    EXPECT_DOUBLE_EQ(ring[1].start, 45 + 1.25);
    EXPECT_DOUBLE_EQ(ring[1].end, 90 - 1.25);

    const auto small = Traffic({{"FR", 98'100}, {"DE", 1'900}}).ring();
    ASSERT_EQ(small.size(), 2u);
    EXPECT_EQ(small[1].code, "") << "1.9 % goes to the remainder";
    const auto tiny = Traffic({{"FR", 99'900}, {"DE", 100}}).ring();
    ASSERT_EQ(tiny.size(), 2u);
    // 0.1 % is 0.36 degrees, less than the gap itself. Without a minimum the end would come before
    // the start.
    EXPECT_DOUBLE_EQ(tiny[1].end - tiny[1].start, 0.5) << "0.1 % still shows half a degree";
    EXPECT_EQ(*CountryRing::caption(tiny), "LIVE · 100.0 kB/s") << "the located total";
}

TEST(CountryRing, HoverFindsCountrySlicesOnly) {
    GlobeRenderer frame = GlobeSamples::frame(800, 600);
    // The total is 4010: FR has about 74.8 % and DE 24.9 %, while AA falls below 2 % and becomes
    // the remainder.
    frame.ring = Traffic({{"FR", 3000}, {"DE", 1000}, {"AA", 10}}).ring();
    ASSERT_EQ(frame.ring.size(), 3u);
    const QPointF centre(400, 300);
    const double ringRadius = frame.ortho.radius + 26;
    const auto at = [&](double degreesClockwise, double radius) {
        const double a = degreesClockwise * M_PI / 180;
        // Screen y grows downward, so the cosine is negated to put 0 degrees at the top.
        return centre + QPointF(std::sin(a) * radius, -std::cos(a) * radius);
    };
    EXPECT_EQ(CountryRing::hover(frame, at(90, ringRadius))->code, "FR");
    // One degree before DE's drawn start is in the gap, but past the true border with FR. The gap
    // therefore belongs to the slices beside it and the hover does not flicker there.
    EXPECT_EQ(CountryRing::hover(frame, at(frame.ring[1].start - 1, ringRadius))->code, "DE");
    EXPECT_FALSE(CountryRing::hover(frame, at(90, ringRadius + 12))) << "12 points off the ring misses";
    EXPECT_TRUE(CountryRing::hover(frame, at(90, ringRadius + 11.9)));
    // The remainder takes the last 0.9 degrees or so of the circle, so 359.5 falls inside it.
    EXPECT_FALSE(CountryRing::hover(frame, at(359.5, ringRadius))) << "the remainder names no country";
    EXPECT_FALSE(CountryRing::hover(frame, std::nullopt));

    const tolva::Locale english("en");
    EXPECT_EQ(*CountryRing::hoverFigures(frame.ring, {"FR", {}}, english), "75% · 3.0 kB/s");
    EXPECT_FALSE(CountryRing::hoverFigures(frame.ring, {"IT", {}}, english)) << "no slice, no label";
}

}  // namespace
}  // namespace sentora
