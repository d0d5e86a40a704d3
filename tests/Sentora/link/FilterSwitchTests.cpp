// The application's filter switch on the real filter service: the daemon runs on the kernel's
// queue in a network namespace of its own, and turning it off and on removes and installs its
// netfilter rules there.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstddef>
#include <cstring>

#include "Command.h"
#include "LinkAddress.h"
#include "TolvaFilter/support/FilterTestSupport.h"
#include "TolvaFilter/support/NamespacePair.h"
#include "link/FilterPreferences.h"
#include "link/LinkFilterConfigurationStore.h"
#include "link/TolvaIDs.h"
#include "scheduling/ManualGuiQueue.h"
#include "support/TestPaths.h"

namespace sentora {
namespace {

using tolva::ContentFilterConfiguration;

// How many lines of the namespace's rule sets (both families, as iptables-save lists them)
// name `text`; -1 when they cannot be listed.
int ruleLinesNaming(std::string_view text) {
    int lines = 0;
    for (const auto* tool : {"/usr/sbin/iptables-nft-save", "/usr/sbin/ip6tables-nft-save"}) {
        const auto saved = tolva::platform::runCommand({tool});
        if (!saved || saved->status != 0) return -1;
        for (auto at = saved->output.find(text); at != std::string::npos; at = saved->output.find(text, at + 1)) {
            ++lines;
        }
    }
    return lines;
}

// Holds the name by which one filter claims a namespace's rules, as a second filter would.
class RulesClaim {
public:
    RulesClaim() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        constexpr std::string_view name = "tolva-filter-rules";
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        held_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    }
    ~RulesClaim() { ::close(fd_); }
    bool held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

TEST(FilterSwitch, OffRemovesTheFiltersRulesOnInstallsThemAndAFailureLeavesItOff) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root for network namespaces and netfilter";
    auto made = tolva::testing::NamespacePair::make();
    if (!made) GTEST_SKIP() << "cannot make network namespaces: " << made.error();
    auto pair = std::move(*made);
    ASSERT_TRUE(pair->enterClient());  // the rules listed, and the claim taken, are the namespace's

    tolva::testing::TemporaryFolder folder;
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    tolva::testing::ChildProcess filter(
        "/usr/bin/ip",
        {"netns", "exec", pair->clientName(), TOLVA_FILTER_PROGRAM, "--application", self.string(), "--no-bpf"},
        {"TOLVA_GROUP_DIR=" + folder.path().string(), "TOLVA_LINK_DIR=" + folder.path().string()});
    ASSERT_TRUE(filter.waitForError("filtering new flows")) << filter.errorText();
    const auto socket = *tolva::platform::LinkAddress::forService(tolva::TolvaIDs::filterMachService(), folder.path());

    auto gui = std::make_shared<ManualGuiQueue>();
    const auto store = [&] {
        return std::make_unique<LinkFilterConfigurationStore>(
            socket, tolva::platform::PeerRequirement(TOLVA_FILTER_PROGRAM, 0), gui);
    };
    FilterPreferences preferences(store());
    const auto run = [&](void (FilterPreferences::*operation)(FilterPreferences::Done)) {
        std::optional<std::expected<void, std::string>> outcome;
        (preferences.*operation)([&](auto result) { outcome = std::move(result); });
        gui->runUntil([&] { return outcome.has_value(); });
        return outcome.value_or(std::unexpected(std::string("no answer")));
    };
    const auto isEnabled = [&] {
        std::optional<std::expected<bool, std::string>> answer;
        preferences.isFilterEnabled([&](auto result) { answer = std::move(result); });
        gui->runUntil([&] { return answer.has_value(); });
        return answer.value_or(std::unexpected(std::string("no answer")));
    };
    const auto turnOff = [&] {
        auto configuration = ContentFilterConfiguration::installed();
        configuration.isEnabled = false;
        std::optional<std::expected<void, std::string>> outcome;
        auto offStore = store();
        offStore->save(configuration, [&](auto result) { outcome = std::move(result); });
        gui->runUntil([&] { return outcome.has_value(); });
        return outcome.value_or(std::unexpected(std::string("no answer")));
    };
    const int jumps = 2;  // into the filter's outbound chain, one in each family

    EXPECT_EQ(isEnabled(), true);
    EXPECT_EQ(ruleLinesNaming("-j TOLVA_OUT\n"), jumps);

    ASSERT_TRUE(turnOff());
    EXPECT_EQ(isEnabled(), false);
    EXPECT_EQ(ruleLinesNaming("TOLVA_"), 0);

    ASSERT_TRUE(run(&FilterPreferences::enableFilter));
    EXPECT_EQ(isEnabled(), true);
    EXPECT_EQ(ruleLinesNaming("-j TOLVA_OUT\n"), jumps);
    ASSERT_TRUE(run(&FilterPreferences::restartFilter));
    EXPECT_EQ(ruleLinesNaming("-j TOLVA_OUT\n"), jumps);

    // Another filter holds the namespace's rules: turning on fails, and the filter stays off.
    ASSERT_TRUE(turnOff());
    {
        RulesClaim other;
        ASSERT_TRUE(other.held());
        const auto refused = run(&FilterPreferences::enableFilter);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().find("cannot turn the filter on"), std::string::npos) << refused.error();
        EXPECT_EQ(isEnabled(), false);
        EXPECT_EQ(ruleLinesNaming("TOLVA_"), 0);
    }
    ASSERT_TRUE(run(&FilterPreferences::enableFilter));
    EXPECT_EQ(ruleLinesNaming("-j TOLVA_OUT\n"), jumps);

    EXPECT_EQ(filter.kill(SIGTERM), 0);
    EXPECT_EQ(ruleLinesNaming("TOLVA_"), 0);
}

}  // namespace
}  // namespace sentora
