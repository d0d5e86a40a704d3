#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "NeighbourCache.h"
#include "lan/ARPTable.h"

namespace tolva::platform {
namespace {

using namespace std::chrono_literals;

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A network namespace of its own with a veth pair and a few neighbours; removed at the end.
class NeighbourNamespace {
public:
    NeighbourNamespace() : name_("t22neigh" + std::to_string(::getpid())) {
        ready_ = run("ip netns add " + name_);
        const std::string in = "ip -n " + name_ + " ";
        for (const std::string step :
             {"link add v0 type veth peer name v1", "link set v0 up", "link set v1 up", "addr add 10.77.0.1/24 dev v0",
              "neigh add 10.77.0.2 lladdr 0:1b:2c:d:e:f dev v0 nud permanent",
              "neigh add 10.77.0.3 dev v0 nud incomplete",
              "neigh add 10.77.0.4 lladdr ff:ff:ff:ff:ff:ff dev v0 nud permanent",
              "neigh add 10.77.0.5 lladdr da:a1:19:0:0:1 dev v0 nud stale",
              "neigh add 10.77.0.7 lladdr b8:27:eb:12:34:56 dev v1 nud reachable"}) {
            ready_ = ready_ && run(in + step);
        }
    }
    ~NeighbourNamespace() { run("ip netns del " + name_); }
    bool ready() const { return ready_; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    bool ready_ = false;
};

// A process parked in the namespace, so its /proc/<pid>/net/arp is the namespace's table.
class ParkedProcess {
public:
    explicit ParkedProcess(const std::string& netns) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl("/usr/sbin/ip", "ip", "netns", "exec", netns.c_str(), "sleep", "30", nullptr);
            ::_exit(127);
        }
    }
    ~ParkedProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

TEST(NeighbourCache, KernelTableAndArpToolAgreeOnARealCache) {
    if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    if (!std::filesystem::exists("/usr/sbin/arp") || !std::filesystem::exists("/usr/sbin/ip")) {
        GTEST_SKIP() << "needs net-tools and iproute2";
    }
    const NeighbourNamespace netns;
    ASSERT_TRUE(netns.ready());
    const ParkedProcess parked(netns.name());
    ASSERT_GT(parked.pid(), 0);
    const std::filesystem::path table = "/proc/" + std::to_string(parked.pid()) + "/net/arp";
    std::string kernel;
    // `ip netns exec` switches the namespace before it runs sleep; wait for the table to show it.
    for (int tries = 0; tries < 200 && kernel.find("10.77.0.2") == std::string::npos; ++tries) {
        if (const auto read = NeighbourCache::readKernelTable(table)) kernel = *read;
        if (kernel.find("10.77.0.2") == std::string::npos) ::usleep(10'000);
    }
    const auto tool =
        NeighbourCache::runArpTool({"/usr/sbin/ip", "netns", "exec", netns.name(), "/usr/sbin/arp", "-an"});
    ASSERT_TRUE(tool) << tool.error().message();

    auto fromKernel = ARPTable::parse(kernel);
    auto fromTool = ARPTable::parse(*tool);
    // Both list the table in the kernel's order; the incomplete neighbour and the broadcast one
    // are left out by both.
    EXPECT_EQ(fromKernel, fromTool);
    std::ranges::sort(fromKernel, {}, &ARPEntry::ip);
    const std::vector<ARPEntry> expected = {
        {"10.77.0.2", "00:1B:2C:0D:0E:0F"}, {"10.77.0.5", "DA:A1:19:00:00:01"}, {"10.77.0.7", "B8:27:EB:12:34:56"}};
    EXPECT_EQ(fromKernel, expected);
}

TEST(NeighbourCache, ToolFailuresAreErrors) {
    EXPECT_FALSE(NeighbourCache::runArpTool({"/nonexistent/arp", "-an"}));
    EXPECT_FALSE(NeighbourCache::runArpTool({"/bin/sh", "-c", "echo partial; exit 3"}));
    const auto start = std::chrono::steady_clock::now();
    const auto slow = NeighbourCache::runArpTool({"/bin/sh", "-c", "echo started; exec sleep 20"}, 200ms);
    ASSERT_FALSE(slow);
    EXPECT_EQ(slow.error(), std::make_error_code(std::errc::timed_out));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(NeighbourCache::runArpTool({"/bin/echo", "? (10.0.0.1) at 0:1:2:3:4:5 on eth0"}).value_or(""),
              "? (10.0.0.1) at 0:1:2:3:4:5 on eth0\n");
    EXPECT_FALSE(NeighbourCache::readKernelTable("/nonexistent/arp"));
}

}  // namespace
}  // namespace tolva::platform
