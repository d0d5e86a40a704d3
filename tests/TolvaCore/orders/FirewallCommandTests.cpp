/*
 * Pins the JSON form of FirewallCommand in both directions, and what decoding refuses. A command
 * is an object whose one recognized key names the case; the main value sits under "_0", while rule
 * fields and the "on" flag have names of their own. The last test covers mode names and the
 * equality that the round trip relies on.
 */
#include <gtest/gtest.h>

#include <string>

#include "orders/FirewallCommand.h"

namespace tolva {
namespace {

using C = FirewallCommand;
using Mode = FirewallCommand::OperatingMode;

// Comparing text also checks key order and which fields are left out.
std::string encoded(const C& command) { return JSON::textOf(JSON::encode(command)); }

TEST(FirewallCommand, EveryCaseRoundTripsThroughItsJSONForm) {
    // A missing app or target is omitted, not written as null, as the first and third rows show.
    const std::pair<C, const char*> cases[] = {
        {C::rule(Action::deny, std::nullopt, "tiktok"), R"({"rule":{"action":"deny","target":"tiktok"}})"},
        {C::rule(Action::deny, "slack", "google"), R"({"rule":{"action":"deny","app":"slack","target":"google"}})"},
        {C::rule(Action::allow, "zoom", std::nullopt), R"({"rule":{"action":"allow","app":"zoom"}})"},
        {C::securityLevel(SecurityLevel::paranoid), R"({"securityLevel":{"_0":"paranoid"}})"},
        {C::mode(Mode::silentDeny), R"({"mode":{"_0":"silentDeny"}})"},
        {C::killSwitch(true), R"({"killSwitch":{"_0":true}})"},
        {C::firewall(false), R"({"firewall":{"_0":false}})"},
        {C::shield(Shield::gambling, false), R"({"shield":{"_0":"gambling","on":false}})"},
        {C::childSafety(true), R"({"childSafety":{"_0":true}})"},
        {C::safariOnly(false), R"({"safariOnly":{"_0":false}})"},
        {C::blockPage("shop.test/deals", true), R"({"blockPage":{"_0":"shop.test/deals","on":true}})"},
    };
    for (const auto& [command, json] : cases) {
        // Both directions use the same literal, so an encoder and decoder that changed together
        // would still fail.
        EXPECT_EQ(encoded(command), json);
        EXPECT_EQ(JSON::decode<C>(JSON::bytesOf(json)), command) << json;
    }
}

TEST(FirewallCommand, DecodingNeedsExactlyOneCaseKeyAndEveryRequiredField) {
    constexpr const char* oneKey = "Invalid number of keys found, expected one.";
    // A nullptr message means that decoding must fail but the wording is left open. {"note":1} has
    // one key, yet it names no case, so it counts as having none.
    const std::pair<const char*, const char*> failures[] = {
        {R"({"rule":{"action":"deny"},"mode":{"_0":"alert"}})", oneKey},
        {"{}", oneKey},
        {R"({"note":1})", oneKey},
        {R"({"shield":{"_0":"gambling"}})", nullptr},
        {R"({"rule":{"app":"zoom"}})", nullptr},
        {R"({"killSwitch":{"_0":"yes"}})", nullptr},
        {R"({"mode":{"_0":"Alert"}})", nullptr},
    };
    for (const auto& [json, message] : failures) {
        const auto decoded = JSON::decodeOrError<C>(JSON::bytesOf(json));
        ASSERT_FALSE(decoded) << json;
        if (message) {
            EXPECT_EQ(decoded.error().message, message) << json;
        }
    }
    // Keys that name no case are ignored.
    EXPECT_EQ(JSON::decode<C>(JSON::bytesOf(R"({"firewall":{"_0":true},"note":1})")), C::firewall(true));
}

TEST(FirewallCommand, OperatingModesAndEquality) {
    EXPECT_EQ(fromRawValue<Mode>("silentDeny"), Mode::silentDeny);
    EXPECT_EQ(fromRawValue<Mode>("Alert"), std::nullopt);
    // The order of the modes is pinned as well as their number.
    EXPECT_EQ(allCases<Mode>(), (std::array{Mode::alert, Mode::autopilot, Mode::silentAllow, Mode::silentDeny}));

    EXPECT_NE(C::shield(Shield::gaming, true), C::shield(Shield::gaming, false));
    // The same name as app and as target makes two different rules.
    EXPECT_NE(C::rule(Action::allow, std::nullopt, "zoom"), C::rule(Action::allow, "zoom", std::nullopt));
    EXPECT_EQ(C::blockPage("a.test/x", true), C::blockPage("a.test/x", true));
}

}  // namespace
}  // namespace tolva
