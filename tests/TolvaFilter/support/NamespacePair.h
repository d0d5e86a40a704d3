#pragma once

// Two network namespaces of the test's own, joined by a veth pair: a client (10.77.0.1,
// fd77::1) and a server (10.77.0.2, fd77::2). Names carry the process id, so tests of other
// engineers and other runs never meet them; the destructor deletes both, which takes every rule,
// queue and socket table inside with them, and the first pair a process makes sweeps away those
// of runs that were killed. The calling thread can step into the client side (threads it then
// starts, and programs it runs, stay there).

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Command.h"

namespace tolva::testing {

class NamespacePair {
public:
    static constexpr const char* clientV4 = "10.77.0.1";
    static constexpr const char* serverV4 = "10.77.0.2";
    static constexpr const char* clientV6 = "fd77::1";
    static constexpr const char* serverV6 = "fd77::2";

    // Nothing but the reason when the namespaces cannot be made (not root, no ip tool).
    static std::expected<std::unique_ptr<NamespacePair>, std::string> make() {
        static std::once_flag swept;
        std::call_once(swept, sweepLeftovers);
        static std::atomic<int> made = 0;
        const auto suffix = std::to_string(::getpid()) + "-" + std::to_string(made++);
        std::unique_ptr<NamespacePair> pair(new NamespacePair("tolva-c-" + suffix, "tolva-s-" + suffix));
        const std::vector<std::vector<std::string>> steps = {
            {"netns", "add", pair->client_},
            {"netns", "add", pair->server_},
            {"-n", pair->client_, "link", "add", "veth0", "type", "veth", "peer", "name", "veth0", "netns",
             pair->server_},
            {"-n", pair->client_, "addr", "add", "10.77.0.1/24", "dev", "veth0"},
            {"-n", pair->server_, "addr", "add", "10.77.0.2/24", "dev", "veth0"},
            {"-n", pair->client_, "-6", "addr", "add", "fd77::1/64", "dev", "veth0", "nodad"},
            {"-n", pair->server_, "-6", "addr", "add", "fd77::2/64", "dev", "veth0", "nodad"},
            {"-n", pair->client_, "link", "set", "lo", "up"},
            {"-n", pair->server_, "link", "set", "lo", "up"},
            {"-n", pair->client_, "link", "set", "veth0", "up"},
            {"-n", pair->server_, "link", "set", "veth0", "up"},
        };
        for (const auto& step : steps) {
            std::vector<std::string> command{"/usr/bin/ip"};
            command.insert(command.end(), step.begin(), step.end());
            auto result = platform::runCommand(command);
            if (!result) return std::unexpected("ip: " + result.error().message());
            if (result->status != 0) return std::unexpected("ip " + step.front() + " …: " + result->output);
        }
        pair->clientFd_ = ::open(("/run/netns/" + pair->client_).c_str(), O_RDONLY | O_CLOEXEC);
        pair->serverFd_ = ::open(("/run/netns/" + pair->server_).c_str(), O_RDONLY | O_CLOEXEC);
        pair->homeFd_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (pair->clientFd_ < 0 || pair->serverFd_ < 0 || pair->homeFd_ < 0)
            return std::unexpected("cannot open namespaces");
        return pair;
    }

    ~NamespacePair() {
        leaveClient();
        for (int fd : {clientFd_, serverFd_, homeFd_}) {
            if (fd >= 0) ::close(fd);
        }
        for (const auto& name : {client_, server_}) platform::runCommand({"/usr/bin/ip", "netns", "del", name});
    }

    const std::string& clientName() const { return client_; }
    const std::string& serverName() const { return server_; }

    // The calling thread (and what it starts from now on) lives in the client namespace.
    bool enterClient() { return ::setns(clientFd_, CLONE_NEWNET) == 0; }
    void leaveClient() {
        if (homeFd_ >= 0) ::setns(homeFd_, CLONE_NEWNET);
    }

    // A socket of the server side; it stays there whatever thread uses it.
    int serverSocket(int domain, int type, int protocol = 0) { return socketIn(serverFd_, domain, type, protocol); }

private:
    // A run killed before its destructor ran leaves its pair behind, and the programs it started
    // inside: those of pairs whose process is gone are killed, and the pairs deleted.
    static void sweepLeftovers() {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/run/netns", error)) {
            const auto name = entry.path().filename().string();
            const auto owner = ownerOf(name);
            if (!owner || ::kill(*owner, 0) == 0 || errno != ESRCH) continue;
            if (const auto inside = platform::runCommand({"/usr/bin/ip", "netns", "pids", name})) {
                std::istringstream pids(inside->output);
                for (pid_t pid = 0; pids >> pid;) ::kill(pid, SIGKILL);
            }
            platform::runCommand({"/usr/bin/ip", "netns", "del", name});
        }
    }

    // The process id in a pair's name ("tolva-c-<pid>-<n>", "tolva-s-<pid>-<n>").
    static std::optional<pid_t> ownerOf(std::string_view name) {
        if (!name.starts_with("tolva-c-") && !name.starts_with("tolva-s-")) return std::nullopt;
        name.remove_prefix(8);
        pid_t pid = 0;
        const auto [end, failure] = std::from_chars(name.data(), name.data() + name.size(), pid);
        if (failure != std::errc() || pid <= 0 || end == name.data() + name.size() || *end != '-') return std::nullopt;
        return pid;
    }

    NamespacePair(std::string client, std::string server) : client_(std::move(client)), server_(std::move(server)) {}

    int socketIn(int nsFd, int domain, int type, int protocol) {
        const int current = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (current < 0 || ::setns(nsFd, CLONE_NEWNET) != 0) {
            if (current >= 0) ::close(current);
            return -1;
        }
        const int fd = ::socket(domain, type | SOCK_CLOEXEC, protocol);
        ::setns(current, CLONE_NEWNET);
        ::close(current);
        return fd;
    }

    std::string client_;
    std::string server_;
    int clientFd_ = -1;
    int serverFd_ = -1;
    int homeFd_ = -1;
};

}  // namespace tolva::testing
