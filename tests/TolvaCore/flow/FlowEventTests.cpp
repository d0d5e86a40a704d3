/*
 * Pins the JSON form of FlowEvent: which keys appear, in what order, and which values the decoder
 * refuses. A minimal event and its exact text serve as the base, and the tests add, remove or
 * replace single fields of it. Round trips are compared as encoded text, so a change in key order
 * or number format fails as surely as a lost value.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "flow/FlowEvent.h"

namespace tolva {
namespace {

// Sets just the fields that are always written. The bytesOut value is 2^64 - 1, which a detour
// through a double or a signed integer would change.
FlowEvent minimalEvent() {
    return FlowEvent{
        .id = *UUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"),
        .kind = FlowEvent::Kind::opened,
        .timestamp = Date::fromReferenceInterval(100.5),
        .app = AppIdentity{std::nullopt, std::nullopt, "/usr/bin/curl", true, false},
        .pid = 4242,
        .remoteIP = "93.184.216.34",
        .remotePort = 443,
        .proto = NetProto::tcp,
        .direction = Direction::outbound,
        .bytesIn = 0,
        .bytesOut = 18'446'744'073'709'551'615ULL,
    };
}

// Must match minimalEvent() byte for byte, including the key order; change the two together.
const std::string minimalJSON =
    R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","kind":"opened","timestamp":100.5,)"
    R"("app":{"path":"/usr/bin/curl","isPlatformBinary":true,"signatureInvalid":false},"pid":4242,)"
    R"("remoteIP":"93.184.216.34","remotePort":443,"proto":"tcp","direction":"outbound","bytesIn":0,)"
    R"("bytesOut":18446744073709551615})";

std::string encoded(const FlowEvent& event) { return JSON::textOf(JSON::encode(event)); }

TEST(FlowEvent, LeavesOutEveryAbsentKey) {
    EXPECT_EQ(encoded(minimalEvent()), minimalJSON);
    // Decoding and encoding again shows that absent keys stay absent instead of coming back as
    // null or empty values.
    const auto decoded = JSON::decode<FlowEvent>(JSON::bytesOf(minimalJSON));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(encoded(*decoded), minimalJSON);

    // Both names but no verdict, rule or note: thirteen keys, the names after "pid".
    FlowEvent named = minimalEvent();
    named.remoteHost = "example.com";
    named.resolvedHost = "edge.example.net";
    const auto object = JSON::Value::parse(encoded(named));
    EXPECT_EQ(object.size(), 13u);
    // The keys id, kind, timestamp, app and pid take positions 0 to 4, so the names are expected
    // at 5 and 6. This needs JSON::Value to keep the order of the document.
    EXPECT_EQ(std::next(object.begin(), 5).key(), "remoteHost");
    EXPECT_EQ(std::next(object.begin(), 6).key(), "resolvedHost");
}

TEST(FlowEvent, EveryOptionalFieldRoundTrips) {
    FlowEvent event = minimalEvent();
    event.kind = FlowEvent::Kind::inspected;
    event.remoteHost = "Example.com";
    event.resolvedHost = "edge.example.net";
    event.verdict = Action::deny;
    event.matchedRuleID = UUID::parse("B10C0000-0000-4000-8000-000000000004");
    event.inspection = InspectionNote{.sni = "example.com", .findings = {"email"}, .blockedReason = "r"};
    const std::string json = encoded(event);
    // The searched text runs to the event's closing brace, so it also proves that the optional
    // keys come last and in this order.
    EXPECT_NE(
        json.find(
            R"("bytesOut":18446744073709551615,"verdict":"deny","matchedRuleID":"B10C0000-0000-4000-8000-000000000004","inspection":{"sni":"example.com","findings":["email"],"blockedReason":"r"}})"),
        std::string::npos)
        << json;
    const auto decoded = JSON::decode<FlowEvent>(JSON::bytesOf(json));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(encoded(*decoded), json);

    // The minimal event follows the full one, so a field carried over from one element to the next
    // would show up in its text.
    const auto batch =
        JSON::decode<std::vector<FlowEvent>>(JSON::encode(std::vector<FlowEvent>{event, minimalEvent()}));
    ASSERT_TRUE(batch);
    ASSERT_EQ(batch->size(), 2u);
    EXPECT_EQ(encoded((*batch)[1]), minimalJSON);
    // An element the byte reader gives up on is worded through the document, whose error must
    // survive the way back (it was once freed twice).
    EXPECT_FALSE(JSON::decode<std::vector<FlowEvent>>(JSON::bytesOf(R"([{"not": "an event"}])")));
}

TEST(FlowEvent, HostPrefersTheFlowsOwnName) {
    FlowEvent event = minimalEvent();
    EXPECT_EQ(event.host(), std::nullopt);
    event.resolvedHost = "resolved.example";
    EXPECT_EQ(event.host(), "resolved.example");
    event.remoteHost = "own.example";
    EXPECT_EQ(event.host(), "own.example");
}

TEST(FlowEvent, DecodingRefusesOutOfRangeNumbersAndMissingOrMisspelledValues) {
    // Each case changes one key of the minimal event (an empty value removes the key).
    const std::pair<const char*, const char*> refused[] = {
        {"remotePort", "70000"},
        {"remotePort", "-1"},
        {"pid", "3000000000"},
        {"pid", "-2147483649"},
        {"bytesIn", "-1"},
        {"bytesIn", "1.5"},
        {"kind", R"("Opened")"},
        {"remoteIP", ""},
        {"direction", R"("out")"},
        {"verdict", R"("ask")"},
        {"inspection", R"({"sni":"a.example"})"},
        {"matchedRuleID", R"("not-a-uuid")"},
    };
    for (const auto& [key, value] : refused) {
        auto object = JSON::Value::parse(minimalJSON);
        if (*value == '\0')
            object.erase(key);
        else
            object[key] = JSON::Value::parse(value);
        // A host name is a valid optional field, so the refusal must still come from the one
        // changed key.
        object["remoteHost"] = "example.com";
        EXPECT_FALSE(JSON::decode<FlowEvent>(JSON::bytesOf(object.dump()))) << key << " " << value;
    }

    // The counterpart to the refusals: null counts as absent for an optional field, unknown keys
    // are ignored, and the lowest pid and the highest port are still accepted.
    auto tolerant = JSON::Value::parse(minimalJSON);
    tolerant["verdict"] = nullptr;
    tolerant["futureKey"] = 1;
    tolerant["pid"] = -2147483648LL;
    tolerant["remotePort"] = 65535;
    EXPECT_TRUE(JSON::decode<FlowEvent>(JSON::bytesOf(tolerant.dump())));
}

}  // namespace
}  // namespace tolva
