#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "agents/KnownAgent.h"
#include "foundation/Date.h"

namespace tolva {

struct AppIdentity;

// Which AI coding agent a connecting process works for: its own signed identity first, else the
// first agent program or agent script on its chain of parents (a shell or a runtime that an
// agent started connects on its behalf). A runtime's script is also found through the files its
// arguments lead to: a package manager's link to the script, or the command name that a process
// title left in the script's place. Answers of the chain walk are kept for a minute per process,
// because every new connection of a process asks again. Safe from any thread.
class AgentProcessResolver {
public:
    // A process's program and its parent's id (0 or less when it has none that can be read).
    struct ProcessLink {
        std::string path;
        std::int32_t ppid = 0;
    };
    // Where a process finds what its arguments name: its working folder and its search path
    // (PATH, folders separated by ":").
    struct ProcessPlaces {
        std::string workingFolder;
        std::string searchPath;
    };
    // How the resolver reads the process tree; tests inject their own.
    struct Lookups {
        std::function<std::optional<ProcessLink>(std::int32_t pid)> parent;
        // The argument list, the program name first.
        std::function<std::optional<std::vector<std::string>>(std::int32_t pid)> arguments;
        // The version of the process now holding the id (from its start time), so that an id
        // reused by a new process never inherits the old one's answer.
        std::function<std::optional<std::int32_t>(std::int32_t pid)> version;
        // Asked only for runtimes whose arguments name no agent as they stand.
        std::function<std::optional<ProcessPlaces>(std::int32_t pid)> places;
    };
    struct Resolution {
        KnownAgent agent;
        bool viaChild = false;  // found on the process chain rather than by the process's own signature

        friend bool operator==(const Resolution&, const Resolution&) = default;
    };

    static constexpr int maxChainLength = 8;  // the process and up to 7 ancestors
    static constexpr double entryLifetime = 60;
    static constexpr std::size_t purgeThreshold = 4096;

    explicit AgentProcessResolver(Lookups lookups = systemLookups());

    std::optional<Resolution> resolve(const AppIdentity& identity, std::int32_t pid, Date now);

    // The process tree under /proc.
    static Lookups systemLookups();
    static std::optional<ProcessLink> defaultParent(std::int32_t pid);
    static std::optional<std::vector<std::string>> defaultArguments(std::int32_t pid);
    static std::optional<std::int32_t> defaultVersion(std::int32_t pid);
    static std::optional<ProcessPlaces> defaultPlaces(std::int32_t pid);

    // The file an argument leads to, links followed: a path from the working folder, a bare name
    // through the search path's absolute folders. Nothing for options and for what leads nowhere.
    static std::optional<std::string> locate(std::string_view argument, const ProcessPlaces& places);

private:
    friend class AgentProcessResolverTestPeer;

    struct Entry {
        std::optional<KnownAgent> agent;  // absence is an answer too
        Date expires;
        std::optional<std::int32_t> version;
    };

    std::optional<KnownAgent> lookup(std::int32_t pid, Date now);
    std::optional<KnownAgent> walk(std::int32_t pid, Date now);
    std::optional<KnownAgent> matchRuntimeArguments(std::int32_t pid);
    // The cached answer for the process now holding `pid`, when one is still valid.
    const Entry* validEntry(std::int32_t pid, std::optional<std::int32_t> version, Date now) const;
    void purgeExpired(Date now);

    Lookups lookups_;
    std::mutex lock_;  // guards cache_ for a whole walk
    std::unordered_map<std::int32_t, Entry> cache_;
};

}  // namespace tolva
