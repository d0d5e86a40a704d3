/*
 * Finds the agent behind a process, first from its own identity, then by climbing its chain of
 * parents. The climb reads paths, arguments and versions through the injected lookups, and its
 * answer, found or not, is cached under the process id that was asked for. One mutex covers the
 * cache check, the climb and the store. The static functions at the end are the system's own
 * lookups and the file search for script arguments.
 */
#include "agents/AgentProcessResolver.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <span>

#include "ProcessCode.h"
#include "agents/AgentCatalog.h"
#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "identity/AppIdentity.h"

namespace tolva {
namespace {

const platform::LinuxProcessCode& processes() {
    static const platform::LinuxProcessCode code;
    return code;
}

}  // namespace

AgentProcessResolver::AgentProcessResolver(Lookups lookups) : lookups_(std::move(lookups)) {}

std::optional<AgentProcessResolver::Resolution> AgentProcessResolver::resolve(const AppIdentity& identity,
                                                                              std::int32_t pid, Date now) {
    // This match uses neither the lock nor the cache. Its result says false for viaChild on a path
    // match as well as on a signature.
    if (auto agent = AgentCatalog::matchProcess(identity)) return Resolution{std::move(*agent), false};
    // The kernel (0) and the first process (1) start everything, so they say nothing.
    if (pid <= 1) return std::nullopt;
    // The climb starts at the process itself, so viaChild is also true for a runtime that runs an
    // agent's script directly, without any agent among its parents.
    if (auto agent = lookup(pid, now)) return Resolution{std::move(*agent), true};
    return std::nullopt;
}

std::optional<KnownAgent> AgentProcessResolver::lookup(std::int32_t pid, Date now) {
    // The mutex is not recursive and stays held while the lookups run, so a lookup must not call
    // back into resolve.
    std::lock_guard guard(lock_);
    // Read before the climb: if the id passes to another process meanwhile, the answer is stored
    // under the old version and does not match the new holder.
    const auto version = lookups_.version(pid);
    if (const Entry* entry = validEntry(pid, version, now)) return entry->agent;
    auto answer = walk(pid, now);
    // Only expired entries go, so the cache can stay above the threshold while its answers are
    // fresh.
    if (cache_.size() > purgeThreshold) purgeExpired(now);
    cache_.insert_or_assign(pid, Entry{answer, now.addingSeconds(entryLifetime), version});
    return answer;
}

std::optional<KnownAgent> AgentProcessResolver::walk(std::int32_t pid, Date now) {
    std::int32_t current = pid;
    // Counting from 7 down to 0 examines 8 processes at most, which also ends the loop if changing
    // parent ids ever form a circle.
    for (int remaining = maxChainLength - 1;; --remaining) {
        // The starting process is skipped because lookup has just found no valid entry for it. A
        // valid entry of an ancestor ends the climb even when it says "no agent", since it already
        // covers that ancestor's own parents.
        if (current != pid) {
            const auto cached = cache_.find(current);
            if (cached != cache_.end() && cached->second.expires > now &&
                cached->second.version == lookups_.version(current)) {
                return cached->second.agent;
            }
        }
        const auto link = lookups_.parent(current);
        if (!link) return std::nullopt;
        if (auto agent = AgentCatalog::match(link->path)) return agent;
        if (AgentCatalog::isScriptHost(link->path)) {
            if (auto agent = matchRuntimeArguments(current)) return agent;
        }
        if (remaining == 0 || link->ppid <= 1) return std::nullopt;
        current = link->ppid;
    }
}

std::optional<KnownAgent> AgentProcessResolver::matchRuntimeArguments(std::int32_t pid) {
    const auto arguments = lookups_.arguments(pid);
    if (!arguments) return std::nullopt;
    if (auto agent = AgentCatalog::matchArguments(*arguments)) return agent;
    // The lookup may be left empty, and calling an empty std::function would throw.
    const auto places = lookups_.places ? lookups_.places(pid) : std::nullopt;
    if (!places) return std::nullopt;
    std::vector<std::string> located;
    for (const auto& argument :
         std::span(*arguments).first(std::min(arguments->size(), AgentCatalog::examinedArguments)))
        located.push_back(locate(argument, *places).value_or(argument));
    return AgentCatalog::matchArguments(located);
}

const AgentProcessResolver::Entry* AgentProcessResolver::validEntry(std::int32_t pid,
                                                                    std::optional<std::int32_t> version,
                                                                    Date now) const {
    const auto cached = cache_.find(pid);
    // An entry made at second 0 is valid until just before second 60. The returned pointer holds
    // only while the lock is held and the entry stays in the cache.
    if (cached == cache_.end() || cached->second.expires <= now || cached->second.version != version) return nullptr;
    return &cached->second;
}

void AgentProcessResolver::purgeExpired(Date now) {
    std::erase_if(cache_, [now](const auto& item) { return item.second.expires <= now; });
}

AgentProcessResolver::Lookups AgentProcessResolver::systemLookups() {
    return {defaultParent, defaultArguments, defaultVersion, defaultPlaces};
}

std::optional<AgentProcessResolver::ProcessLink> AgentProcessResolver::defaultParent(std::int32_t pid) {
    auto parentage = processes().parentage(pid);
    if (!parentage) return std::nullopt;
    // Linux paths may hold any bytes, so they are repaired to valid UTF-8 before they are compared
    // or shown.
    return ProcessLink{unicode::repairingUTF8(parentage->path), parentage->ppid};
}

std::optional<std::vector<std::string>> AgentProcessResolver::defaultArguments(std::int32_t pid) {
    auto arguments = processes().arguments(pid);
    if (!arguments) return std::nullopt;
    std::ranges::transform(*arguments, arguments->begin(),
                           [](const std::string& argument) { return unicode::repairingUTF8(argument); });
    return arguments;
}

std::optional<std::int32_t> AgentProcessResolver::defaultVersion(std::int32_t pid) { return processes().version(pid); }

std::optional<AgentProcessResolver::ProcessPlaces> AgentProcessResolver::defaultPlaces(std::int32_t pid) {
    auto places = processes().lookupPlaces(pid);
    if (!places) return std::nullopt;
    // These stay as raw bytes, because locate opens files with them; it repairs its result
    // instead.
    return ProcessPlaces{std::move(places->workingFolder), std::move(places->searchPath)};
}

std::optional<std::string> AgentProcessResolver::locate(std::string_view argument, const ProcessPlaces& places) {
    namespace fs = std::filesystem;
    if (argument.empty() || argument.starts_with('-')) return std::nullopt;
    std::error_code error;
    if (argument.contains('/')) {
        fs::path named(argument);
        if (named.is_relative()) {
            // Without this, a relative argument would be resolved against the resolver's own
            // working folder.
            if (places.workingFolder.empty()) return std::nullopt;
            named = fs::path(places.workingFolder) / named;
        }
        // canonical follows links and fails if the file does not exist. No execute permission is
        // asked for here, as a script handed to a runtime needs none.
        const auto found = fs::canonical(named, error);
        return error ? std::nullopt : std::optional(unicode::repairingUTF8(found.string()));
    }
    // A relative folder of the search path is left out: it depends on where the process was then.
    for (const auto& folder : text::splitDroppingEmpty(places.searchPath, ":")) {
        if (!folder.starts_with('/')) continue;
        const auto found = fs::canonical(fs::path(folder) / argument, error);
        // The checks go on to the next folder when the name is missing, is a directory or cannot
        // be executed. access tests the rights of the calling process, not those of the process
        // being examined.
        if (!error && fs::is_regular_file(found, error) && ::access(found.c_str(), X_OK) == 0)
            return unicode::repairingUTF8(found.string());
    }
    return std::nullopt;
}

}  // namespace tolva
