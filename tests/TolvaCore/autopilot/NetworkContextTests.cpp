/*
 * Describes how a Wi-Fi becomes a stable, hashed identity with a kind, and how that value is
 * stored and compared. The id is taken from the place when there is one and from the network name
 * otherwise, while the security level decides the kind. Without a network name the result is the
 * unknown context.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "autopilot/NetworkContext.h"

namespace tolva {
namespace {

using Kind = NetworkContext::Kind;

TEST(NetworkContext, IdentifiesAWiFiByItsPlaceOrNameHashed) {
    struct Case {
        std::optional<std::string> wifi;
        std::optional<std::string> place;
        WiFiSecurityLevel security;
        NetworkContext context;
    };
    // The place wins over the name: abc and other share one id at place a. Weak protection counts
    // as open, and a place alone does not identify a network.
    const Case cases[] = {
        {"abc", std::nullopt, WiFiSecurityLevel::strong, {"wifi-e71fa2190541574b", Kind::secured}},
        {"abc", "", WiFiSecurityLevel::weak, {"place-cbf29ce484222325", Kind::open}},
        {"abc", "a", WiFiSecurityLevel::open, {"place-af63dc4c8601ec8c", Kind::open}},
        {"other", "a", WiFiSecurityLevel::unknown, {"place-af63dc4c8601ec8c", Kind::unknown}},
        {"", std::nullopt, WiFiSecurityLevel::open, NetworkContext::unknown},
        {std::nullopt, "a", WiFiSecurityLevel::strong, NetworkContext::unknown},
    };
    for (const auto& [wifi, place, security, context] : cases)
        EXPECT_EQ(NetworkContext::makeID(wifi, place, security), context) << wifi.value_or("(none)");
}

TEST(NetworkContext, CodesIdOnlyWhenPresentAndKindStrictly) {
    EXPECT_EQ(JSON::textOf(JSON::encode(NetworkContext::unknown)), R"({"kind":"unknown"})");
    EXPECT_EQ(JSON::decode<NetworkContext>(JSON::encode(NetworkContext::unknown)), NetworkContext::unknown);
    const NetworkContext home{"wifi-1f", Kind::secured};
    EXPECT_EQ(JSON::decode<NetworkContext>(JSON::encode(home)), home);
    // A wrong case, a missing kind and a number are refused, not read as unknown.
    for (const char* bad : {R"({"id":"wifi-1f","kind":"Open"})", R"({"id":"wifi-1f"})", R"({"kind":7})"})
        EXPECT_FALSE(JSON::decode<NetworkContext>(JSON::bytesOf(bad))) << bad;
}

TEST(NetworkContext, HashesAlikeWhenEqual) {
    const std::unordered_set<NetworkContext> contexts = {
        NetworkContext::unknown, {std::nullopt, Kind::unknown}, {"", Kind::unknown}, {"wifi-1", Kind::open}};
    // The first two are equal and collapse into one entry; an id that is present but empty is a
    // different value from no id.
    EXPECT_EQ(contexts.size(), 3U);
}

}  // namespace
}  // namespace tolva
