#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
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

// A process parked in the namespace, so its /proc/<pid>/net/arp is the namespace's table. It is
// there once it is made: the child enters the namespace before it tells the parent it is ready.
class ParkedProcess {
public:
    explicit ParkedProcess(const std::string& netns) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return;
        const int space = ::open(("/run/netns/" + netns).c_str(), O_RDONLY | O_CLOEXEC);
        pid_ = space < 0 ? -1 : ::fork();
        if (pid_ == 0) {
            if (::setns(space, CLONE_NEWNET) != 0) ::_exit(127);
            const char entered = 1;
            if (::write(ready[1], &entered, 1) != 1) ::_exit(127);
            while (true) ::pause();
        }
        ::close(ready[1]);
        char entered = 0;
        if (pid_ > 0 && ::read(ready[0], &entered, 1) != 1) entered = 0;
        ::close(ready[0]);
        if (space >= 0) ::close(space);
        entered_ = entered == 1;
    }
    ~ParkedProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_t pid() const { return pid_; }
    bool entered() const { return entered_; }

private:
    pid_t pid_ = -1;
    bool entered_ = false;
};

TEST(NeighbourCache, KernelTableAndArpToolAgreeOnARealCache) {
    if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    if (!std::filesystem::exists("/usr/sbin/arp") || !std::filesystem::exists("/usr/sbin/ip")) {
        GTEST_SKIP() << "needs net-tools and iproute2";
    }
    const NeighbourNamespace netns;
    ASSERT_TRUE(netns.ready());
    const ParkedProcess parked(netns.name());
    ASSERT_TRUE(parked.entered());
    const auto kernel = NeighbourCache::readKernelTable("/proc/" + std::to_string(parked.pid()) + "/net/arp");
    ASSERT_TRUE(kernel);
    const auto tool =
        NeighbourCache::runArpTool({"/usr/sbin/ip", "netns", "exec", netns.name(), "/usr/sbin/arp", "-an"});
    ASSERT_TRUE(tool) << tool.error().message();

    auto fromKernel = ARPTable::parse(*kernel);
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
    // A tool that never ends by itself: only its time-out brings the answer.
    const auto slow = NeighbourCache::runArpTool({"/bin/sh", "-c", "echo started; exec sleep infinity"}, 200ms);
    ASSERT_FALSE(slow);
    EXPECT_EQ(slow.error(), std::make_error_code(std::errc::timed_out));
    EXPECT_EQ(NeighbourCache::runArpTool({"/bin/echo", "? (10.0.0.1) at 0:1:2:3:4:5 on eth0"}).value_or(""),
              "? (10.0.0.1) at 0:1:2:3:4:5 on eth0\n");
    EXPECT_FALSE(NeighbourCache::readKernelTable("/nonexistent/arp"));
}

}  // namespace
}  // namespace tolva::platform
