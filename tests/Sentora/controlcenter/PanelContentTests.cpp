/*
 * Checks the pure functions behind the panel's lists and charts, with flow events and rate samples
 * built by hand. Blocked events are reduced to a short list of destinations, and one such event
 * can be turned into an allow rule. Rate samples become a fixed number of values between 0 and 1,
 * the same scale that Sparkline::points turns into coordinates. Nothing is shared between the
 * tests, and identifiers and times are passed in, so results can be compared exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controlcenter/PanelContent.h"
#include "controlcenter/Sparkline.h"

namespace sentora {
namespace {

using tolva::FlowEvent;

// The two names are optional, so a test can leave out one or both and see what the destination
// falls back to.
FlowEvent event(FlowEvent::Kind kind, std::string path, std::string ip, std::optional<std::string> host = {},
                std::optional<std::string> resolved = {}) {
    FlowEvent made;
    made.kind = kind;
    made.app.path = std::move(path);
    made.remoteIP = std::move(ip);
    made.remoteHost = std::move(host);
    made.resolvedHost = std::move(resolved);
    return made;
}

TEST(PanelContent, RecentlyBlockedListsFourDestinationsOncePerKeyNewestFirst) {
    constexpr auto blocked = FlowEvent::Kind::blocked;
    std::vector<FlowEvent> events = {
        event(blocked, "/usr/bin/a", "192.0.2.1", "one.example"),
        event(blocked, "/usr/bin/a", "192.0.2.2", "two.example"),
        event(blocked, "/usr/bin/b", "192.0.2.3", {}, "three.example"),
        event(FlowEvent::Kind::opened, "/usr/bin/b", "192.0.2.9", "allowed.example"),
        event(blocked, "/usr/bin/b", "192.0.2.4"),
        event(blocked, "/usr/bin/a", "192.0.2.5", "one.example"),  // the same key as the first, newer
        event(blocked, "/usr/bin/c", "192.0.2.6", "six.example"),
    };
    // The port tells this event from the first one, which has the same app and host and so the
    // same key.
    events[5].remotePort = 8443;
    const auto recent = PanelContent::recentlyBlocked(events);
    std::vector<std::string> destinations;
    for (const auto& item : recent) destinations.push_back(PanelContent::destination(item));
    EXPECT_EQ(destinations, (std::vector<std::string>{"six.example", "one.example", "192.0.2.4", "three.example"}));
    EXPECT_EQ(recent[1].remotePort, 8443) << "the newer event of a key is the one listed";
    // The key joins the app's key and the shown destination, so the same host blocked for two apps
    // gives two keys.
    EXPECT_EQ(PanelContent::recentKey(recent[2]), recent[2].app.appKey() + "|192.0.2.4");
    EXPECT_TRUE(PanelContent::recentlyBlocked({}).empty());
}

TEST(PanelContent, AllowRuleNamesTheHostOrElseTheAddress) {
    const auto id = tolva::UUID::random();
    const tolva::Date now{1'700'000'000};
    struct Case {
        FlowEvent blocked;
        tolva::RemoteMatcher remote;
    };
    // The cases go down the order of preference: the event's own host wins over the resolved host,
    // and the address is used when there is neither.
    const Case cases[] = {
        {event(FlowEvent::Kind::blocked, "/usr/bin/a", "192.0.2.1", "own.example", "resolved.example"),
         tolva::RemoteMatcher::host("own.example")},
        {event(FlowEvent::Kind::blocked, "/usr/bin/a", "192.0.2.1", {}, "resolved.example"),
         tolva::RemoteMatcher::host("resolved.example")},
        {event(FlowEvent::Kind::blocked, "/usr/bin/a", "2001:db8::1"), tolva::RemoteMatcher::ip("2001:db8::1")},
    };
    for (const auto& item : cases) {
        const auto rule = PanelContent::allowRule(item.blocked, id, now);
        EXPECT_EQ(rule.remote, item.remote);
        EXPECT_EQ(rule.app, item.blocked.app);
        EXPECT_EQ(rule.action, tolva::Action::allow);
        EXPECT_EQ(rule.lifetime, tolva::Lifetime::forever());
        EXPECT_EQ(rule.direction, tolva::Direction::outbound);
        // The rule is wider than the event that led to it: it covers any port and any protocol for
        // that app and remote.
        EXPECT_EQ(rule.port, std::nullopt);
        EXPECT_EQ(rule.proto, tolva::NetProto::any);
        EXPECT_TRUE(rule.enabled);
        EXPECT_EQ(rule.id, id);
        EXPECT_EQ(rule.createdAt, now);
    }
}

TEST(PanelContent, TrafficSeriesTakesTheLastNinetySecondsInFortyFivePoints) {
    // 120 samples: the 30 oldest hold a spike that must not count.
    std::vector<RateSample> rates(120);
    for (std::size_t i = 0; i < rates.size(); ++i) {
        // The last 90 samples are indices 30 to 119, two to a point. The final pair holds 100 and
        // 400.
        rates[i].bytesIn = i < 30 ? 1'000'000 : (i == 119 ? 400 : 100);
        rates[i].bytesOut = i < 30 ? 0 : 50;
    }
    const auto series = PanelContent::trafficSeries(rates);
    ASSERT_EQ(series.in.size(), 45u);
    ASSERT_EQ(series.out.size(), 45u);
    // 100 / 400 = 0.25, so a point takes the larger of its pair. With averages the last point
    // would be 250 and this one 0.4.
    EXPECT_DOUBLE_EQ(series.in.front(), 0.25);
    EXPECT_DOUBLE_EQ(series.in.back(), 1.0);
    // Outgoing traffic is a steady 50 and still reaches 1, because each direction is scaled by its
    // own peak and not by a common one.
    EXPECT_DOUBLE_EQ(series.out.front(), 1.0);

    const auto none = PanelContent::trafficSeries({});
    // Without samples the peak is zero. The series is then flat at 0 and keeps its full length.
    EXPECT_EQ(none.in, std::vector<double>(45, 0.0));
    const std::vector<RateSample> one = {{.bytesIn = 10, .bytesOut = 0}};
    EXPECT_EQ(PanelContent::trafficSeries(one).in, std::vector<double>(45, 1.0)) << "fewer samples are spread out";
}

TEST(Sparkline, PointsSpanTheWidthWithOneAtTheTopAndZeroNearTheBottom) {
    EXPECT_TRUE(Sparkline::points(std::vector<double>{}, 100, 40).empty());
    // One value gives no line, so a caller has to expect an empty result for fewer than two
    // values.
    EXPECT_TRUE(Sparkline::points(std::vector<double>{0.5}, 100, 40).empty());
    const std::vector<double> values = {1, 0, 0.5};
    const auto points = Sparkline::points(values, 100, 40);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], QPointF(0, 1));
    // The height is (1 - value) * 0.95 * 40 + 1: value 1 gives 1, value 0 gives 39 and 0.5 gives
    // 20. Three values over a width of 100 stand 50 apart.
    EXPECT_EQ(points[1], QPointF(50, 0.95 * 40 + 1));
    EXPECT_DOUBLE_EQ(points[2].x(), 100);
    EXPECT_DOUBLE_EQ(points[2].y(), 0.5 * 40 * 0.95 + 1);
}

}  // namespace
}  // namespace sentora
