/*
 * Checks how the server settings are read from JSON and how addresses are built from them.
 * Decoding gives either a complete configuration or nothing, and whether that configuration is
 * usable is a separate question.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "json/JSON.h"
#include "updates/UpdateServerConfig.h"

namespace tolva {
namespace {

std::optional<UpdateServerConfig> decoded(const std::string& text) {
    return UpdateServerConfig::decode(JSON::bytesOf(text));
}

TEST(UpdateServerConfig, ReadsTheResourceAndKnowsThePlaceholderForUnconfigured) {
    const auto full =
        decoded(R"({"baseURL":"https://server.test/base","publicKey":"a2V5","releasePublicKey":"cmVs","x":1})");
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->isConfigured());
    EXPECT_EQ(full->releasePublicKey, "cmVs");
    // The path of the base address is kept and the new path is added after it.
    EXPECT_EQ(full->appending("/v1/parental/pir").string(), "https://server.test/base/v1/parental/pir");
    const auto noRelease = decoded(R"({"baseURL":"https://server.test","publicKey":"a2V5"})");
    ASSERT_TRUE(noRelease);
    EXPECT_EQ(noRelease->releasePublicKey, std::nullopt);
    // Settings with the placeholder host still decode; only isConfigured turns them down.
    EXPECT_FALSE(decoded(R"({"baseURL":"https://product-server.example","publicKey":"a2V5"})")->isConfigured());
    // The release key may be absent, but one of the wrong type spoils the whole configuration.
    for (const auto* broken :
         {R"({"baseURL":"https://server.test"})", R"({"baseURL":7,"publicKey":"a2V5"})",
          R"({"baseURL":"not a url","publicKey":"a2V5"})",
          R"({"baseURL":"https://server.test","publicKey":"a2V5","releasePublicKey":3})", "[]", "not JSON"}) {
        EXPECT_FALSE(decoded(broken)) << broken;
    }
}

}  // namespace
}  // namespace tolva
