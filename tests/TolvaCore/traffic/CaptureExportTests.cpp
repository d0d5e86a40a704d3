/*
 * Checks how one app's flow events are folded into an exportable list of destinations, and how
 * that document is written to and read from JSON. build() picks the events belonging to the app
 * key, groups them by destination, and adds a location from the geo resolver and a category from
 * the categorizer. Times in the result are seconds from the app's earliest event, so the inputs
 * use small offsets from a fixed base.
 */
#include <gtest/gtest.h>

#include "flow/FlowEvent.h"
#include "geo/GeoResolver.h"
#include "hosts/Categorizer.h"
#include "json/JSON.h"
#include "traffic/CaptureExport.h"

namespace tolva {
namespace {

// The helper's signing ID extends the app's, and its traffic is exported with the app's. The third
// identity shares only the team, which isn't enough to be included.
const AppIdentity app{.signingID = "com.example.Browser", .teamID = "TEAM1", .path = "/opt/browser/browser"};
const AppIdentity helper{.signingID = "com.example.Browser.helper.GPU", .teamID = "TEAM1", .path = "/opt/browser/gpu"};
const AppIdentity other{.signingID = "com.example.Mail", .teamID = "TEAM1", .path = "/opt/mail/mail"};

const UUID flowA = *UUID::parse("00000000-0000-0000-0000-00000000000A");
const UUID flowB = *UUID::parse("00000000-0000-0000-0000-00000000000B");
const UUID flowC = *UUID::parse("00000000-0000-0000-0000-00000000000C");
const UUID flowD = *UUID::parse("00000000-0000-0000-0000-00000000000D");

// The defaults describe an allowed TCP flow on port 443 from the main app, so each event spells
// out only what differs. In the export a destination is named by host, else by resolved, else by
// its address.
struct EventSpec {
    UUID id;
    double time;
    std::optional<std::string> host;
    std::optional<std::string> resolved;
    std::string ip;
    std::uint64_t bytes = 0;
    std::optional<Action> verdict = Action::allow;
    NetProto proto = NetProto::tcp;
    std::uint16_t port = 443;
    AppIdentity identity = app;
};

FlowEvent event(const EventSpec& spec) {
    FlowEvent e;
    e.id = spec.id;
    e.kind = FlowEvent::Kind::stats;
    e.timestamp = Date{1'700'000'000 + spec.time};
    e.app = spec.identity;
    e.remoteHost = spec.host;
    e.resolvedHost = spec.resolved;
    e.remoteIP = spec.ip;
    e.remotePort = spec.port;
    e.proto = spec.proto;
    // Halving rounds down and the other direction takes the rest, so the sum stays exact: 9 bytes
    // become 4 in and 5 out.
    e.bytesIn = spec.bytes / 2;
    e.bytesOut = spec.bytes - spec.bytes / 2;
    e.verdict = spec.verdict;
    return e;
}

TEST(CaptureExport, FoldsAnAppsEventsIntoDestinations) {
    const FakeGeoResolver geo({
        {"142.250.1.1", GeoResult{.coord = {37.42, -122.08}, .city = "Mountain View", .country = "US"}},
        {"151.101.1.1", GeoResult{.coord = {52.37, 4.9}, .country = "NL"}},  // no city
    });
    // Byte figures are running totals per flow, not increments. Flow A reports 250, 100 and 400
    // and counts as 400; flow B goes to the same host and adds 50, giving 450. The other app's
    // event at time 9 must affect neither the totals nor the start time, which stays at 10.0.
    const std::vector<FlowEvent> events = {
        // Out of time order on purpose: the export starts at the earliest event, not the first.
        event({.id = flowA, .time = 10.25, .host = "www.example.com", .ip = "142.250.1.1", .bytes = 250}),
        event({.id = flowA, .time = 10.0, .host = "www.example.com", .ip = "142.250.1.1", .bytes = 100}),
        event({.id = flowA, .time = 10.5, .host = "www.example.com", .ip = "142.250.1.1", .bytes = 400}),
        event({.id = flowB,
               .time = 11,
               .host = "www.example.com",
               .ip = "142.250.1.1",
               .bytes = 50,
               .verdict = Action::deny,
               .port = 80}),  // later events change only the bytes
        event({.id = flowC,
               .time = 10.25,
               .resolved = "www.google-analytics.com",
               .ip = "151.101.1.1",
               .verdict = Action::deny,
               .proto = NetProto::udp,
               .port = 53,
               .identity = helper}),
        event({.id = flowC,
               .time = 12,
               .resolved = "www.google-analytics.com",
               .ip = "151.101.1.1",
               .bytes = 9,
               .identity = helper}),
        event({.id = flowD, .time = 13.3, .ip = "203.0.113.7", .bytes = 1}),
        event(
            {.id = flowD, .time = 9, .host = "mail.example.com", .ip = "198.51.100.1", .bytes = 1, .identity = other}),
    };
    const Categorizer categorizer(Categorizer::File{.suffixes = {{"google-analytics.com", Category::telemetry}}});
    const auto document = CaptureExport::build(events, app.appKey(), "This Computer", geo, 48.86, 2.35, categorizer);

    EXPECT_EQ(document.origin, (CaptureExport::Origin{48.86, 2.35, "This Computer"}));
    // firstSeen is rounded to a tenth: 10.25 minus 10.0 gives 0.3. Rounding also hides the
    // floating-point error of large timestamps, so 13.3 yields exactly 3.3.
    const std::vector<CaptureExport::Connection> expected = {
        {.host = "www.example.com",
         .ip = "142.250.1.1",
         .lat = 37.42,
         .lon = -122.08,
         .city = "Mountain View",
         .category = "unknown",
         .proto = "TCP",
         .port = 443,
         .bytes = 450,
         .firstSeen = 0,
         .note = ""},
        {.host = "www.google-analytics.com",
         .ip = "151.101.1.1",
         .lat = 52.37,
         .lon = 4.9,
         .city = "",
         .category = "telemetry",
         .proto = "UDP",
         .port = 53,
         .bytes = 9,
         .firstSeen = 0.3,
         .note = "blocked"},
        {.host = "203.0.113.7",
         .ip = "203.0.113.7",
         .lat = 0,
         .lon = 0,
         .city = "",
         .category = "unknown",
         .proto = "TCP",
         .port = 443,
         .bytes = 1,
         .firstSeen = 3.3,
         .note = ""},
    };
    EXPECT_EQ(document.connections, expected);

    // A key without events still gives a document, with the origin filled in and no connections.
    EXPECT_EQ(CaptureExport::build(events, "TEAM1:com.example.Nothing", "x", geo, 1, 2, categorizer),
              (CaptureExport{.origin = {1, 2, "x"}}));
}

TEST(CaptureExport, WritesAndReadsEveryKey) {
    const CaptureExport document{
        .origin = {48.86, 2.35, "This Computer"},
        .connections = {{.host = "h",
                         .ip = "1.2.3.4",
                         .lat = 1.5,
                         .lon = -2,
                         .city = "c",
                         .category = "app",
                         .proto = "TCP",
                         .port = 443,
                         .bytes = 10,
                         .firstSeen = 0.3,
                         .note = "blocked"}},
    };
    const std::string text = JSON::textOf(JSON::encode(document));
    // Comparing the whole text fixes the key order and number style as well as the values; -2 has
    // no decimal part.
    EXPECT_EQ(text,
              R"({"origin":{"lat":48.86,"lon":2.35,"label":"This Computer"},"connections":[{"host":"h","ip":"1.2.3.4",)"
              R"("lat":1.5,"lon":-2,"city":"c","category":"app","proto":"TCP","port":443,"bytes":10,"firstSeen":0.3,)"
              R"("note":"blocked"}]})");
    EXPECT_EQ(JSON::decode<CaptureExport>(JSON::bytesOf(text)), document);

    std::string withoutNote = text;
    // The comma goes with the key so the text stays valid JSON, and decoding can fail only because
    // note is missing. An unblocked connection must therefore write an empty note rather than
    // leave it out.
    withoutNote.erase(withoutNote.find(R"(,"note":"blocked")"), std::string_view(R"(,"note":"blocked")").size());
    EXPECT_EQ(JSON::decode<CaptureExport>(JSON::bytesOf(withoutNote)), std::nullopt);
}

}  // namespace
}  // namespace tolva
