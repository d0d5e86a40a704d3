#include <gtest/gtest.h>

#include "connections/EventRing.h"
#include "connections/StoreFixture.h"
#include "json/JSON.h"

namespace sentora {
namespace {

using Kind = tolva::FlowEvent::Kind;

std::string encoded(const tolva::FlowEvent& event) { return tolva::JSON::textOf(tolva::JSON::encode(event)); }

TEST(EventRing, AnEventComesBackWithEverythingItCarried) {
    tolva::InspectionNote note;
    note.sni = "cdn.example.com";
    note.findings = {"email"};
    const std::vector<tolva::FlowEvent> events = {
        flowEvent({.kind = Kind::blocked,
                   .team = "TEAM1",
                   .host = "example.com",
                   .resolved = "edge.example.net",
                   .ip = "2001:db8::1234:5678:9abc",
                   .port = 8443,
                   .in = 12,
                   .out = 34,
                   .verdict = tolva::Action::deny,
                   .rule = tolva::UUID::random(),
                   .direction = tolva::Direction::inbound,
                   .platform = true,
                   .note = note}),
        flowEvent({}),  // nothing optional set
    };
    EventRing ring;
    for (const auto& event : events) ring.append(event);
    const auto out = ring.inArrivalOrder();
    ASSERT_EQ(out.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(encoded(out[i]), encoded(events[i])) << i;
}

// Names, addresses and apps are held once for all events that carry them, and let go with the
// last of those events, whether it is overwritten, dropped or cleared.
TEST(EventRing, SharedValuesLiveAsLongAsAnEventCarriesThem) {
    EventRing ring;
    for (std::size_t i = 0; i < EventRing::capacity; ++i) ring.append(flowEvent({.host = "same.example"}));
    EXPECT_EQ(ring.sharedValues(), 3u);  // the app, the name and the address

    // Overwriting every slot with a name of its own frees the old name once its last event left.
    for (std::size_t i = 0; i < EventRing::capacity - 1; ++i) {
        ring.append(flowEvent({.host = "host" + std::to_string(i) + ".example"}));
    }
    EXPECT_EQ(ring.sharedValues(), 3 + EventRing::capacity - 1);
    ring.append(flowEvent({.host = "last.example"}));
    EXPECT_EQ(ring.sharedValues(), 2 + EventRing::capacity);
    EXPECT_EQ(ring.start(), 0u);
    EXPECT_EQ(ring.at(EventRing::capacity - 1).remoteHost, "last.example");

    const auto dropped =
        ring.keepOnly([](const tolva::FlowEvent& event) { return event.remoteHost == "host7.example"; });
    EXPECT_EQ(dropped, EventRing::capacity - 1);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring.at(0).remoteHost, "host7.example");
    EXPECT_EQ(ring.sharedValues(), 3u);
    ring.clear();
    EXPECT_EQ(ring.sharedValues(), 0u);
}

}  // namespace
}  // namespace sentora
