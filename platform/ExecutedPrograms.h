#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "Code.h"
#include "StopSignal.h"

namespace tolva::platform {

// The programs that processes executed lately, each captured as the kernel reports the exec (its
// process events), with the file held open: a program that sends one datagram and exits is gone
// before its flow is looked at, but what it ran is still known here. Keeps the latest `capacity`
// execs. Safe to use from many threads.
class ExecutedPrograms {
public:
    static constexpr std::size_t defaultCapacity = 4096;

    // Starts listening on a thread of its own; an error when the kernel does not report process
    // events to this process (no privileges, or a network namespace other than the first).
    static std::expected<std::shared_ptr<ExecutedPrograms>, std::string> start(
        std::size_t capacity = defaultCapacity, std::filesystem::path procRoot = "/proc");
    ~ExecutedPrograms();

    ExecutedPrograms(const ExecutedPrograms&) = delete;
    ExecutedPrograms& operator=(const ExecutedPrograms&) = delete;

    // The code process `pid` of `version` ran as its last exec here reported; nothing when none
    // was captured.
    std::optional<Code> code(std::int32_t pid, std::int32_t version) const;
    // The code of the newest captured exec, by any process, of a file `isFile` accepts, in mount
    // namespace `mountNamespace` (where a path names that file): for a process whose own exec
    // went by uncaptured, as one that runs and exits within moments on a busy machine can.
    std::optional<Code> codeOfFile(std::uint32_t mountNamespace,
                                   const std::function<bool(const FileIdentity&)>& isFile) const;
    // The version of the process that last executed a program as `pid`.
    std::optional<std::int32_t> latestVersion(std::int32_t pid) const;

    // Captures what `pid` runs now, as an exec report does (tests use it directly).
    void capture(std::int32_t pid);

private:
    struct Executed {
        std::int32_t pid;
        std::int32_t version;
        std::string path;
        std::shared_ptr<const CodeImage> image;
        std::optional<std::uint32_t> ownerUID;
        std::optional<std::uint32_t> mountNamespace;
    };

    static Code codeOf(const Executed& executed, std::unique_lock<std::mutex> lock);

    ExecutedPrograms(int events, StopSignal stop, std::size_t capacity, std::filesystem::path procRoot);
    void run();

    const int events_;
    StopSignal stop_;
    const std::size_t capacity_;
    const std::filesystem::path procRoot_;
    mutable std::mutex mutex_;
    std::list<Executed> order_;  // newest first
    std::unordered_map<std::int32_t, std::list<Executed>::iterator> byPid_;
    std::thread reader_;
};

}  // namespace tolva::platform
