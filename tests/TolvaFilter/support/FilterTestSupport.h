#pragma once

// Helpers of the filter's tests: files, log lines read back, child processes (the
// daemon, a program playing the application) with their output read line by line, and waiting
// for what another thread or process does — never longer than `patience`.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Log.h"
#include "json/JSON.h"
#include "support/LogCapture.h"
#include "support/PipedProcess.h"
#include "support/TemporaryFolder.h"

extern char** environ;

namespace tolva::testing {

// A ceiling for what normally takes moments: long enough for a daemon starting under its
// confinement on a loaded machine, where starts took more than 15 s.
inline constexpr auto patience = std::chrono::seconds(60);

// Polls `condition` until it holds or `patience` runs out; the last answer.
inline bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

inline void writeText(const std::filesystem::path& file, std::string_view text) {
    writeBytes(file, JSON::bytesOf(text));
}

// A program running in a child process: lines go to its standard input, and its standard
// output and error are collected line by line by a thread of the test. Killed when dropped,
// so it never outlives the test.
class ChildProcess {
public:
    ChildProcess(const std::filesystem::path& program, std::vector<std::string> arguments,
                 std::vector<std::string> environment = {}) {
        arguments.insert(arguments.begin(), program.string());
        process_ = std::make_unique<PipedProcess>(std::move(arguments), environment);
        reader_ = std::thread([this, outputs = process_->takeOutputs()] { read(outputs.first, outputs.second); });
    }

    ~ChildProcess() {
        process_->kill(SIGKILL);
        if (reader_.joinable()) reader_.join();
    }

    pid_t pid() const { return process_->pid(); }

    void send(const std::string& line) {
        const std::string data = line + "\n";
        if (!process_->write({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}))
            ADD_FAILURE() << "cannot write to child";
    }
    void closeInput() { process_->closeInput(); }

    // The first line of standard output (or error) from `from` on that contains `text`; the
    // position after it goes to `from`.
    std::optional<std::string> waitForOutput(std::string_view text, std::size_t* from = nullptr) {
        return waitFor(output_, {text}, from);
    }
    std::optional<std::string> waitForError(std::string_view text, std::size_t* from = nullptr) {
        return waitFor(errors_, {text}, from);
    }
    // The same for the first line that contains any of `texts`.
    std::optional<std::string> waitForOutput(std::initializer_list<std::string_view> texts,
                                             std::size_t* from = nullptr) {
        return waitFor(output_, texts, from);
    }
    std::optional<std::string> waitForError(std::initializer_list<std::string_view> texts,
                                            std::size_t* from = nullptr) {
        return waitFor(errors_, texts, from);
    }
    std::vector<std::string> outputLines() const {
        std::lock_guard lock(mutex_);
        return output_;
    }
    std::vector<std::string> errorLines() const {
        std::lock_guard lock(mutex_);
        return errors_;
    }
    // Standard error as one text, for failure messages.
    std::string errorText() const {
        std::string text;
        for (const auto& line : errorLines()) text += line + "\n";
        return text;
    }

    // Sends `signal` and waits for the exit; the exit status (-1 when killed by a signal).
    int kill(int signal) { return process_->kill(signal); }
    // Waits for the exit, at most `PipedProcess::patience`; the exit status, or -1.
    int wait() { return process_->wait(); }

private:
    void read(int out, int err) {
        std::string pendingOut, pendingErr;
        pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
        int open = 2;
        while (open > 0) {
            if (poll(fds, 2, -1) < 0) break;
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char chunk[4096];
                const auto n = ::read(fds[i].fd, chunk, sizeof chunk);
                auto& pending = i == 0 ? pendingOut : pendingErr;
                if (n <= 0) {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                    continue;
                }
                pending.append(chunk, static_cast<std::size_t>(n));
                std::lock_guard lock(mutex_);
                for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
                    (i == 0 ? output_ : errors_).push_back(pending.substr(0, end));
                    pending.erase(0, end + 1);
                }
                changed_.notify_all();
            }
        }
    }

    std::optional<std::string> waitFor(const std::vector<std::string>& lines,
                                       std::initializer_list<std::string_view> texts, std::size_t* from) {
        std::unique_lock lock(mutex_);
        std::optional<std::string> found;
        const auto matches = [&](const std::string& line) {
            return std::ranges::any_of(texts, [&](std::string_view text) { return line.find(text) != line.npos; });
        };
        changed_.wait_for(lock, patience, [&] {
            for (std::size_t i = from ? *from : 0; i < lines.size(); ++i) {
                if (!matches(lines[i])) continue;
                found = lines[i];
                if (from) *from = i + 1;
                return true;
            }
            return false;
        });
        return found;
    }

    std::unique_ptr<PipedProcess> process_;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> output_;
    std::vector<std::string> errors_;
};

// Writes `value` as JSON with the shared coder into `file`.
template <class T>
void writeJSON(const std::filesystem::path& file, const T& value) {
    writeBytes(file, JSON::encode(value));
}

}  // namespace tolva::testing
