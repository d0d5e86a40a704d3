/*
 * Compares the globe's orthographic projection and its great-circle arcs with reference values
 * computed by PROJ and stored as text fixtures. The fixtures are in degrees and on a unit sphere,
 * so the tests convert to radians and to a globe with a radius and centre in screen coordinates,
 * then back for the comparison. Cases with answers known by hand cover what the tables do not: the
 * rim, raised points, longitude wrapping and arcs between equal or opposite places.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "geo/ArcPoint.h"
#include "geo/Ortho.h"
#include "support/Fixtures.h"

namespace tolva {
namespace {

constexpr double pi = std::numbers::pi;
// Multiplying by this turns degrees into radians, and dividing turns radians back into degrees.
constexpr double degrees = pi / 180;

std::vector<std::string> fixtureLines(const std::string& name) {
    std::istringstream file(testing::fixtureText("geo/" + name));
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// The difference of two longitudes in degrees, across the date line too.
double longitudeGap(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

// A globe of radius 200 centred at (300, 250): PROJ's unit-sphere x and y scale onto it.
Ortho globe(double lat0, double lon0) { return {lat0 * degrees, lon0 * degrees, 200, {300, 250}}; }

TEST(Ortho, ProjectsAsPROJsOrthographicProjection) {
    int visible = 0;
    for (const auto& line : fixtureLines("ortho-forward.txt")) {
        std::istringstream fields(line);
        double lat0, lon0, lat, lon;
        // x and y are read as text because the fixture writes "*" for a place on the far side of
        // the globe, where there is no projected point. Such a place must have a negative depth.
        std::string x, y;
        fields >> lat0 >> lon0 >> lat >> lon >> x >> y;
        const Ortho view = globe(lat0, lon0);
        const auto projected = view.project(lat * degrees, lon * degrees);
        if (x == "*") {
            EXPECT_FALSE(projected.visible) << line;
            EXPECT_LT(projected.depth, 0) << line;
            continue;
        }
        ++visible;
        EXPECT_TRUE(projected.visible) << line;
        EXPECT_NEAR((projected.point.x - 300) / 200, std::stod(x), 1e-9) << line;
        EXPECT_NEAR((250 - projected.point.y) / 200, std::stod(y), 1e-9) << line;  // screen y grows downward
        // A rotation keeps lengths, so a point of the unit sphere must still be at distance 1 from
        // the centre.
        const auto v = view.rotate(lat * degrees, lon * degrees);
        EXPECT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 1, 1e-12);
    }
    // Guards against a fixture that is empty or nearly all hidden places, with which the loop
    // would pass without testing much.
    EXPECT_GT(visible, 100);
}

TEST(Ortho, UnprojectsAsPROJsInverse) {
    for (const auto& line : fixtureLines("ortho-inverse.txt")) {
        std::istringstream fields(line);
        double lat0, lon0, x, y, lon, lat;
        // This table gives longitude before latitude, the reverse of the forward one.
        fields >> lat0 >> lon0 >> x >> y >> lon >> lat;
        const auto place = globe(lat0, lon0).unproject({300 + x * 200, 250 - y * 200});
        ASSERT_TRUE(place) << line;
        EXPECT_NEAR(place->lat / degrees, lat, 1e-9) << line;
        // Close to a pole the meridians meet and a tiny shift changes the longitude greatly, so
        // there only the latitude is compared.
        if (std::fabs(lat) < 89.999) {
            EXPECT_LT(longitudeGap(place->lon / degrees, lon), 1e-9) << line;
        }
    }
}

TEST(Ortho, CentreRimAndRaisedPoints) {
    const Ortho view{0.3, -2.5, 100, {50, 60}};
    // The place the view is centred on lands on the centre of the disc, nearest the viewer, at
    // depth 1.
    const auto centre = view.project(0.3, -2.5);
    EXPECT_TRUE(centre.visible);
    EXPECT_NEAR(centre.point.x, 50, 1e-12);
    EXPECT_NEAR(centre.point.y, 60, 1e-12);
    EXPECT_NEAR(centre.depth, 1, 1e-12);

    // Seen from (0, 0): longitude 90° is on the rim, 180° straight behind.
    const Ortho front{0, 0, 100, {0, 0}};
    EXPECT_FALSE(front.project(0, pi).visible);
    // A height is a fraction of the radius: on the rim, 0.1 moves the point from 100 to 110.
    const auto rim = front.project(0, pi / 2, 0.1);
    EXPECT_TRUE(rim.visible);
    EXPECT_NEAR(rim.point.x, 110, 1e-9);
    // Depth -0.5 puts the point at 0.866 of the radius from the centre: raised by 0.1 it stays
    // inside the disc (hidden), raised by 0.2 it leaves it.
    const double behind = pi / 2 + std::asin(0.5);
    // Raising scales the distance from the centre: 0.866 × 1.1 = 0.953 is still behind the disc,
    // while 0.866 × 1.2 = 1.039 is past its edge. The depth stays at -0.5, so it does not decide
    // visibility by itself.
    EXPECT_NEAR(front.project(0, behind, 0.1).depth, -0.5, 1e-12);
    EXPECT_FALSE(front.project(0, behind, 0.1).visible);
    EXPECT_TRUE(front.project(0, behind, 0.2).visible);

    // A view longitude of 3π/2 comes back as -π/2, so unproject returns wrapped longitudes
    // whatever the view was given.
    const auto centrePlace = Ortho{0.2, 3 * pi / 2, 10, {0, 0}}.unproject({0, 0});
    ASSERT_TRUE(centrePlace);
    EXPECT_NEAR(centrePlace->lat, 0.2, 1e-12);
    EXPECT_NEAR(centrePlace->lon, -pi / 2, 1e-12);
    // A point just beyond the radius of 100 is off the globe and has no place.
    EXPECT_FALSE(front.unproject({100.001, 0}));
    const auto onRim = front.unproject({0, -100});  // straight above the centre: the north pole
    ASSERT_TRUE(onRim);
    EXPECT_NEAR(onRim->lat, pi / 2, 1e-12);
}

TEST(Ortho, WrapsLongitudes) {
    // Whole turns are taken off: 3π/2 - 2π = -π/2 and 5π - 4π = π. Both π and -π stay as they are,
    // so the two ends of the range are kept apart.
    const std::pair<double, double> cases[] = {{3 * pi / 2, -pi / 2}, {-3 * pi / 2, pi / 2}, {pi, pi}, {-pi, -pi},
                                               {5 * pi, pi},          {0.25, 0.25}};
    for (const auto& [angle, wrapped] : cases) EXPECT_NEAR(Ortho::wrapLongitude(angle), wrapped, 1e-12) << angle;
}

TEST(ArcPoint, GreatCirclesFollowPROJsGeodesics) {
    const auto lines = fixtureLines("great-circle.txt");
    int arcs = 0;
    for (std::size_t i = 0; i + 49 < lines.size() + 1; i += 50, ++arcs) {
        std::istringstream header(lines[i]);
        Coord from, to;
        header >> from.lat >> from.lon >> to.lat >> to.lon;
        // 48 segments give 49 points. With the header line that makes blocks of 50 lines, where
        // point k stands k + 1 lines below its header.
        const auto arc = ArcPoint::greatCircle(from, to, 48);
        ASSERT_EQ(arc.size(), 49u) << lines[i];
        for (std::size_t k = 0; k < arc.size(); ++k) {
            std::istringstream point(lines[i + 1 + k]);
            double lat, lon;
            point >> lat >> lon;
            EXPECT_NEAR(arc[k].lat / degrees, lat, 1e-9) << lines[i] << " point " << k;
            EXPECT_LT(longitudeGap(arc[k].lon / degrees, lon), 1e-9) << lines[i] << " point " << k;
        }
        // The angle between the two places, from the spherical law of cosines, worked out here
        // independently of the arc.
        const double omega = std::acos(std::sin(from.lat * degrees) * std::sin(to.lat * degrees) +
                                       std::cos(from.lat * degrees) * std::cos(to.lat * degrees) *
                                           std::cos((to.lon - from.lon) * degrees));
        // Point 24 is the middle, where the arc is highest. The height grows with the angle: a
        // quarter turn, π/2, gives 0.04 + 0.16 = 0.20. Both ends lie on the ground.
        EXPECT_NEAR(arc[24].alt, 0.04 + 0.32 * omega / pi, 1e-9) << lines[i];
        EXPECT_NEAR(arc.front().alt, 0, 1e-15);
        EXPECT_NEAR(arc.back().alt, 0, 1e-15);
    }
    // Fails if the fixture loses or gains a block, which the loop itself would not notice.
    EXPECT_EQ(arcs, 9);
}

TEST(ArcPoint, DegenerateArcs) {
    // Segment counts below 1 are treated as 1, so the arc still has both its ends.
    for (const int segments : {0, 1, -3}) {
        const auto arc = ArcPoint::greatCircle({10, 20}, {-30, 40}, segments);
        ASSERT_EQ(arc.size(), 2u);
        EXPECT_NEAR(arc[0].lat, 10 * degrees, 1e-12);
        EXPECT_NEAR(arc[1].lon, 40 * degrees, 1e-12);
        EXPECT_NEAR(arc[1].alt, 0, 1e-15);
    }

    // Same place: every point sits on it, rising to 0.04 halfway (the arc cosine of a rounded 1
    // leaves an angle of about 1e-8).
    const auto still = ArcPoint::greatCircle({45, 7}, {45, 7}, 4);
    ASSERT_EQ(still.size(), 5u);
    for (const auto& point : still) {
        EXPECT_NEAR(point.lat, 45 * degrees, 1e-12);
        EXPECT_NEAR(point.lon, 7 * degrees, 1e-12);
    }
    EXPECT_NEAR(still[2].alt, 0.04, 1e-8);

    // Opposite places blend straight: the first half at the start, the second at the end.
    const auto across = ArcPoint::greatCircle({0, 0}, {0, 180}, 4);
    ASSERT_EQ(across.size(), 5u);
    EXPECT_NEAR(across[1].lon, 0, 1e-12);
    // 180° and -180° are the same meridian, so either sign is accepted.
    EXPECT_NEAR(std::fabs(across[3].lon), pi, 1e-12);
    // Opposite places are π apart, the largest angle there is, which gives the greatest height:
    // 0.04 + 0.32 = 0.36.
    EXPECT_NEAR(across[2].alt, 0.36, 1e-12);
}

}  // namespace
}  // namespace tolva
