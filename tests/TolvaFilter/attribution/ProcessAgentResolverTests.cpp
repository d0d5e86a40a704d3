/*
 * Checks that the agent guard recognizes a process by walking up its parents to a known
 * command-line agent. A small process table stands in for the system; the resolver reads it
 * through lookup functions, and the flows opened by the test get their verdicts from it.
 */
#include <gtest/gtest.h>

#include <map>

#include "attribution/ProcessAgentResolver.h"
#include "provider/VerdictTestSupport.h"

namespace tolva {
namespace {

using testing::VerdictFixture;

// curl runs under a shell that the command-line agent (a node script) started; wget does not.
struct AgentFixture : VerdictFixture {
    static constexpr std::int32_t agentPid = 200, shellPid = 201;
    // Each pid maps to its program path, parent pid and arguments. From curl the walk goes to 201
    // and then 200, where the script path among node's arguments gives the agent away. Pid 1 has
    // no entry, so a walk ends there.
    std::map<std::int32_t, std::pair<AgentProcessResolver::ProcessLink, std::vector<std::string>>> tree{
        {agentPid, {{"/usr/bin/node", 1}, {"node", "/usr/lib/node_modules/@anthropic-ai/claude-code/cli.js"}}},
        {shellPid, {{"/usr/bin/bash", agentPid}, {"bash"}}},
        {testing::curlPid, {{"/usr/bin/curl", shellPid}, {"curl"}}},
        {testing::otherPid, {{"/usr/bin/wget", 1}, {"wget"}}},
    };

    void SetUp() override {
        // Set before the base SetUp, so that whatever it builds from `agents` gets this resolver.
        agents = std::make_shared<ProcessAgentResolver>(AgentProcessResolver::Lookups{
            .parent = [this](std::int32_t pid) -> std::optional<AgentProcessResolver::ProcessLink> {
                const auto found = tree.find(pid);
                if (found == tree.end()) return std::nullopt;
                return found->second.first;
            },
            .arguments = [this](std::int32_t pid) -> std::optional<std::vector<std::string>> {
                const auto found = tree.find(pid);
                if (found == tree.end()) return std::nullopt;
                return found->second.second;
            },
            .version = [](std::int32_t) -> std::optional<std::int32_t> { return 1; },
        });
        VerdictFixture::SetUp();
    }
};

TEST_F(AgentFixture, TheAgentGuardKnowsAProcessByItsParents) {
    // The only rule allows everything, so a drop must come from the agent guard.
    apply({testing::everything(Action::allow)}, testing::settingsWith([](FilterSettings& s) {
              s.securityLevel = SecurityLevel::agent;
              s.agentBaselines = {{"claude-code", {"github.com"}}};
          }));
    struct Case {
        std::string name;
        std::int32_t pid;
        std::string host;
        bool allowed;
    };
    // The baseline names github.com and thereby covers api.github.com. The same outside host is
    // refused to curl and open to wget, so ancestry decides.
    const Case cases[] = {
        {"the agent's child to its baseline", testing::curlPid, "api.github.com", true},
        {"the agent's child elsewhere", testing::curlPid, "upload.example", false},
        {"a process outside any agent", testing::otherPid, "upload.example", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto description = flow("192.0.2.1", 443, c.pid, c.host);
        EXPECT_EQ(source.open(description).kind == NewFlowVerdict::Kind::drop, !c.allowed);
    }
}

}  // namespace
}  // namespace tolva
