#include <gtest/gtest.h>

#include "shell/ModelServerRules.h"

namespace sentora {
namespace {

TEST(ModelServerRules, NameTheServerByItsPathOrItsPackage) {
    std::vector<std::string> keys;
    for (const auto& app : ModelServerRules::identities()) keys.push_back(app.appKey());
    EXPECT_EQ(keys, (std::vector<std::string>{"path:/usr/local/bin/ollama", "package:ollama"}));
}

TEST(ModelServerRules, AllowTheServerOutToItsMakersDomainForEver) {
    const auto app = ModelServerRules::identities().front();
    const auto id = tolva::UUID::random();
    const auto rule =
        ModelServerRules::assistantRule(app, std::string(ModelServerRules::assistantNote), id, tolva::Date{1000});
    EXPECT_EQ(rule.id, id);
    EXPECT_EQ(rule.app, app);
    EXPECT_EQ(rule.direction, tolva::Direction::outbound);
    EXPECT_EQ(rule.remote, tolva::RemoteMatcher::domain("ollama.com"));
    EXPECT_EQ(rule.port, std::nullopt);
    EXPECT_EQ(rule.proto, tolva::NetProto::any);
    EXPECT_EQ(rule.action, tolva::Action::allow);
    EXPECT_EQ(rule.lifetime, tolva::Lifetime::forever());
    EXPECT_TRUE(rule.enabled);
    EXPECT_EQ(rule.createdAt, tolva::Date{1000});
    EXPECT_EQ(rule.note, "Sentora assistant: Ollama downloads the AI model for Ask Vigila");
    EXPECT_EQ(rule.group, "Assistant");
    EXPECT_EQ(rule.profile, std::nullopt);
    EXPECT_FALSE(rule.isQuick());
}

}  // namespace
}  // namespace sentora
