#pragma once

// Helpers for tests that run the link over real sockets: a private socket folder, waiting for
// something that happens on another thread (never longer than a few seconds), the link-peer
// helper program in a child process, and work done as another user.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <linux/sched.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "PeerRequirement.h"
#include "TestPaths.h"

extern char** environ;

namespace tolva::testing {

inline constexpr auto patience = std::chrono::seconds(10);

// A fresh folder for socket files, removed with everything in it. Kept short: a socket path has
// at most 107 bytes.
class SocketFolder {
public:
    SocketFolder() {
        std::string pattern = "/tmp/tolva-link-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~SocketFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path socket(const std::string& name = "filter") const { return path_ / (name + ".sock"); }

private:
    std::filesystem::path path_;
};

// A value that another thread delivers once; waiting gives up after `patience`.
template <class T>
class Awaited {
public:
    void set(T value) {
        std::lock_guard lock(mutex_);
        if (!value_) value_ = std::move(value);
        ++deliveries_;
        changed_.notify_all();
    }
    std::optional<T> wait() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, patience, [&] { return value_.has_value(); });
        return value_;
    }
    int deliveries() const {
        std::lock_guard lock(mutex_);
        return deliveries_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<T> value_;
    int deliveries_ = 0;
};

// A list that other threads append to; waiting for a count gives up after `patience`.
template <class T>
class Collected {
public:
    void append(T value) {
        std::lock_guard lock(mutex_);
        values_.push_back(std::move(value));
        changed_.notify_all();
    }
    std::vector<T> waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, patience, [&] { return values_.size() >= count; });
        return values_;
    }
    std::vector<T> values() const {
        std::lock_guard lock(mutex_);
        return values_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<T> values_;
};

inline std::filesystem::path thisProgram() { return std::filesystem::read_symlink("/proc/self/exe"); }

// A requirement for a peer running `program` as the current user.
inline platform::PeerRequirement requirementFor(const std::filesystem::path& program) {
    return platform::PeerRequirement(program, getuid());
}

inline std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }
inline std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The user and group that tests running as root give the far end of a link: "nobody".
inline constexpr uid_t otherUser = 65534;
inline constexpr gid_t otherGroup = 65534;

// The name of group `gid`, or nothing when it has none.
inline std::optional<std::string> groupName(gid_t gid) {
    const group* entry = getgrgid(gid);
    return entry ? std::optional<std::string>(entry->gr_name) : std::nullopt;
}

// Becomes `uid` in group `gid` alone. Only what is safe in a child of a threaded process.
inline bool becomeUser(uid_t uid, gid_t gid) {
    return setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0;
}

// Runs `work` in a child process as `uid` in group `gid` and gives the number it returns as its
// exit status; -1 when the child did not get there. The work may only make system calls.
inline int exitStatusAs(uid_t uid, gid_t gid, const std::function<int()>& work) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) _exit(becomeUser(uid, gid) ? work() : 125);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 125) return -1;
    return WEXITSTATUS(status);
}

// The link-peer helper running in a child process. It reads nothing from its standard input
// and exits when that input closes, so it never outlives the test; its standard output carries
// one line per event the test waits for.
class PeerProcess {
public:
    // Runs in the child before it runs link-peer; false stops it there. Only system calls.
    using ChildSetup = std::function<bool()>;

    // Starts link-peer with `arguments`; with `wantedPid`, under that pid (root only: see
    // started()).
    explicit PeerProcess(std::vector<std::string> arguments, ChildSetup inChild = {}, pid_t wantedPid = 0) {
        int input[2], output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        arguments.insert(arguments.begin(), TOLVA_LINK_PEER);
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_ = wantedPid ? forkAt(wantedPid) : fork();
        if (pid_ == 0) {
            if (dup2(input[0], STDIN_FILENO) < 0 || dup2(output[1], STDOUT_FILENO) < 0) _exit(127);
            if (inChild && !inChild()) _exit(127);
            execve(TOLVA_LINK_PEER, argv.data(), environ);
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        toPeer_ = input[1];
        fromPeer_ = output[0];
        if (pid_ < 0 && !wantedPid) throw std::runtime_error("cannot start link-peer");
    }
    ~PeerProcess() {
        close(toPeer_);
        kill();
        close(fromPeer_);
    }

    // The next line the peer writes, or nothing when none comes in time.
    std::optional<std::string> nextLine() {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (true) {
            if (auto end = buffer_.find('\n'); end != std::string::npos) {
                auto line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd readable{fromPeer_, POLLIN, 0};
            if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
            char chunk[512];
            const auto n = read(fromPeer_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // False when the process could not start (a wanted pid was taken or may not be chosen).
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Ends the peer at once, as a crash would.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    // Like fork(), but the child gets the pid `pid`; -1 when that cannot be.
    static pid_t forkAt(pid_t pid) {
        clone_args arguments{};
        arguments.exit_signal = SIGCHLD;
        arguments.set_tid = reinterpret_cast<std::uintptr_t>(&pid);
        arguments.set_tid_size = 1;
        return static_cast<pid_t>(syscall(SYS_clone3, &arguments, sizeof arguments));
    }

    pid_t pid_ = -1;
    int toPeer_ = -1;
    int fromPeer_ = -1;
    std::string buffer_;
};

}  // namespace tolva::testing
