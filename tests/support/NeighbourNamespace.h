#pragma once

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tolva::testing {

// A network namespace of its own with a veth pair, a default route through 10.77.0.254 and a few
// neighbours of every kind (resolved, incomplete, broadcast, stale, randomised); removed at the end.
class NeighbourNamespace {
public:
    static constexpr const char* gateway = "10.77.0.254";

    NeighbourNamespace() : name_("t22neigh" + std::to_string(::getpid()) + "-" + std::to_string(made_++)) {
        ready_ = run("ip netns add " + name_);
        const std::string in = "ip -n " + name_ + " ";
        for (const std::string step : {"link add v0 type veth peer name v1", "link set v0 up", "link set v1 up",
                                       "addr add 10.77.0.1/24 dev v0", "route add default via 10.77.0.254 dev v0",
                                       "neigh add 10.77.0.2 lladdr 0:1b:2c:d:e:f dev v0 nud permanent",
                                       "neigh add 10.77.0.3 dev v0 nud incomplete",
                                       "neigh add 10.77.0.4 lladdr ff:ff:ff:ff:ff:ff dev v0 nud permanent",
                                       "neigh add 10.77.0.5 lladdr da:a1:19:0:0:1 dev v0 nud stale",
                                       "neigh add 10.77.0.7 lladdr b8:27:eb:12:34:56 dev v1 nud reachable"}) {
            ready_ = ready_ && run(in + step);
        }
    }
    ~NeighbourNamespace() { run("ip netns del " + name_); }
    NeighbourNamespace(const NeighbourNamespace&) = delete;
    NeighbourNamespace& operator=(const NeighbourNamespace&) = delete;

    bool ready() const { return ready_; }
    const std::string& name() const { return name_; }
    // Runs `step` (an ip command's arguments) inside the namespace.
    bool ip(const std::string& step) const { return run("ip -n " + name_ + " " + step); }

private:
    static bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

    static inline int made_ = 0;
    std::string name_;
    bool ready_ = false;
};

// A process parked in a network namespace, so that its /proc/<pid>/net/ files are the
// namespace's tables. It is there once it is made: the child enters the namespace before it
// tells the parent it is ready.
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
    ParkedProcess(const ParkedProcess&) = delete;
    ParkedProcess& operator=(const ParkedProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool entered() const { return entered_; }
    // One of the namespace's tables under /proc/<pid>/net/, "arp" or "route".
    std::string table(const std::string& name) const { return "/proc/" + std::to_string(pid_) + "/net/" + name; }

private:
    pid_t pid_ = -1;
    bool entered_ = false;
};

}  // namespace tolva::testing
