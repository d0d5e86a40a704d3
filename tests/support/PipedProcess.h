#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace tolva::testing {

// A program run with pipes on its standard input, output and error, written and read as bytes.
// Every wait for it is bounded by a generous ceiling; it is killed and collected when dropped,
// so it never outlives the test.
class PipedProcess {
public:
    static constexpr auto patience = std::chrono::seconds(30);

    // `environment` holds "NAME=value" texts that take the place of inherited ones of the same
    // name; a name without "=" removes the variable.
    explicit PipedProcess(std::vector<std::string> arguments, const std::vector<std::string>& environment = {}) {
        int input[2], output[2], errors[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0 || pipe2(errors, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables = mergedEnvironment(environment);
        std::vector<char*> envp;
        for (auto& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        ::close(errors[1]);
        if (spawned != 0) {
            for (int fd : {input[1], output[0], errors[0]}) ::close(fd);
            throw std::runtime_error("cannot start " + arguments.front());
        }
        toChild_ = input[1];
        output_ = output[0];
        errors_ = errors[0];
    }
    ~PipedProcess() {
        kill(SIGKILL);
        for (int fd : {toChild_, output_, errors_})
            if (fd >= 0) ::close(fd);
    }
    PipedProcess(const PipedProcess&) = delete;
    PipedProcess& operator=(const PipedProcess&) = delete;

    pid_t pid() const { return pid_; }

    // False when the program no longer reads its input.
    bool write(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            const ssize_t written = ::write(toChild_, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            bytes = bytes.subspan(static_cast<std::size_t>(written));
        }
        return true;
    }
    void closeInput() {
        if (toChild_ >= 0) ::close(std::exchange(toChild_, -1));
    }

    // Exactly `count` bytes of standard output; nothing when it ends first or they do not come.
    std::optional<std::vector<std::uint8_t>> read(std::size_t count) {
        std::vector<std::uint8_t> bytes(count);
        std::size_t have = 0;
        while (have < count) {
            const ssize_t got = readWithin(output_, bytes.data() + have, count - have);
            if (got <= 0) return std::nullopt;
            have += static_cast<std::size_t>(got);
        }
        return bytes;
    }
    // Everything left on standard output, or on standard error, up to its end.
    std::string remainingOutput() { return drain(output_); }
    std::string remainingErrors() { return drain(errors_); }
    // Hands the standard output and error descriptors to a reader of the caller's own, which
    // closes them.
    std::pair<int, int> takeOutputs() { return {std::exchange(output_, -1), std::exchange(errors_, -1)}; }

    // Sends `signal` and waits for the exit; the exit status (-1 when killed by a signal).
    int kill(int signal) {
        if (pid_ > 0) ::kill(pid_, signal);
        return wait();
    }
    // Waits for the exit, at most `patience`; the exit status, or -1 when it ended by a signal
    // or had to be killed.
    int wait() {
        if (pid_ <= 0) return status_;
        const auto deadline = std::chrono::steady_clock::now() + patience;
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                ADD_FAILURE() << "child " << pid_ << " did not exit in time";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }

private:
    static std::vector<std::string> mergedEnvironment(const std::vector<std::string>& changes) {
        auto nameOf = [](std::string_view variable) { return variable.substr(0, variable.find('=')); };
        std::vector<std::string> variables;
        for (const auto& change : changes)
            if (change.find('=') != std::string::npos) variables.push_back(change);
        for (char** variable = environ; *variable; ++variable) {
            bool changed = false;
            for (const auto& change : changes) changed = changed || nameOf(change) == nameOf(*variable);
            if (!changed) variables.emplace_back(*variable);
        }
        return variables;
    }

    static ssize_t readWithin(int fd, std::uint8_t* into, std::size_t count) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(std::chrono::milliseconds(patience).count())) <= 0) return -1;
        ssize_t got;
        do got = ::read(fd, into, count);
        while (got < 0 && errno == EINTR);
        return got;
    }
    static std::string drain(int fd) {
        std::string text;
        std::uint8_t buffer[4096];
        for (ssize_t got; (got = readWithin(fd, buffer, sizeof buffer)) > 0;)
            text.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(got));
        return text;
    }

    pid_t pid_ = -1;
    int status_ = -1;
    int toChild_ = -1;
    int output_ = -1;
    int errors_ = -1;
};

}  // namespace tolva::testing
