/*
 * Checks the JSON form of a prompt's answer and request in both directions. The exact text is
 * compared, so key order, the nesting of enum values and the fields left out are all part of the
 * format under test. Decoding gives an empty result when a required key is missing.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "prompts/PromptAnswer.h"
#include "prompts/PromptRequest.h"

namespace tolva {
namespace {

TEST(PromptAnswer, RoundTripsAndNeedsAllThreeKeys) {
    const PromptAnswer answer{Action::allow, Lifetime::untilAppQuits(812), RemoteMatcher::domain("example.com")};
    const std::string json = JSON::textOf(JSON::encode(answer));
    EXPECT_EQ(json,
              R"({"action":"allow","lifetime":{"untilAppQuits":{"pid":812}},"scope":{"domain":{"_0":"example.com"}}})");
    EXPECT_EQ(JSON::decode<PromptAnswer>(JSON::bytesOf(json)), answer);

    for (const char* key : {"action", "lifetime", "scope"}) {
        // The full text is parsed again on each pass, so exactly one key is missing at a time.
        auto object = JSON::Value::parse(json);
        object.erase(key);
        EXPECT_FALSE(JSON::decode<PromptAnswer>(JSON::bytesOf(object.dump()))) << key;
    }
    // A domain and a host matcher with the same text are different scopes.
    EXPECT_NE(answer, (PromptAnswer{Action::allow, Lifetime::untilAppQuits(812), RemoteMatcher::host("example.com")}));
}

TEST(PromptRequest, CarriesTheFlowAndADeadlineCountedFrom2001) {
    const std::string flow =
        R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","kind":"opened","timestamp":10,)"
        R"("app":{"path":"/usr/bin/curl","isPlatformBinary":true,"signatureInvalid":false},"pid":7,)"
        R"("remoteHost":"example.com","remoteIP":"93.184.216.34","remotePort":443,"proto":"tcp",)"
        R"("direction":"outbound","bytesIn":0,"bytesOut":0})";
    const std::string json = R"({"flow":)" + flow + R"(,"deadline":60.25})";

    const auto request = JSON::decode<PromptRequest>(JSON::bytesOf(json));
    ASSERT_TRUE(request);
    // Dates in JSON count from the start of 2001, which is 978,307,200 in Unix time; adding 60.25
    // gives the value here. A quarter is exact in binary, so equality is reliable.
    EXPECT_EQ(request->deadline, Date{978'307'260.25});
    EXPECT_EQ(request->flow.remoteHost, "example.com");
    // Optional fields the input lacks, such as the resolved host, must not appear as null when
    // written back.
    EXPECT_EQ(JSON::textOf(JSON::encode(*request)), json);

    EXPECT_FALSE(JSON::decode<PromptRequest>(JSON::bytesOf(R"({"flow":)" + flow + "}")));
    EXPECT_FALSE(JSON::decode<PromptRequest>(JSON::bytesOf(R"({"flow":{},"deadline":60})")));
}

}  // namespace
}  // namespace tolva
