#include "agents/AgentProcessResolver.h"

#include <algorithm>
#include <iterator>

#include "ProcessCode.h"
#include "agents/AgentCatalog.h"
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
    if (auto agent = AgentCatalog::matchSigned(identity)) return Resolution{std::move(*agent), false};
    // The kernel (0) and the first process (1) start everything, so they say nothing.
    if (pid <= 1) return std::nullopt;
    if (auto agent = lookup(pid, now)) return Resolution{std::move(*agent), true};
    return std::nullopt;
}

std::optional<KnownAgent> AgentProcessResolver::lookup(std::int32_t pid, Date now) {
    std::lock_guard guard(lock_);
    const auto version = lookups_.version(pid);
    if (const Entry* entry = validEntry(pid, version, now)) return entry->agent;
    auto answer = walk(pid, now);
    if (cache_.size() > purgeThreshold) purgeExpired(now);
    cache_.insert_or_assign(pid, Entry{answer, now.addingSeconds(entryLifetime), version});
    return answer;
}

std::optional<KnownAgent> AgentProcessResolver::walk(std::int32_t pid, Date now) {
    std::int32_t current = pid;
    for (int remaining = maxChainLength - 1;; --remaining) {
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
            if (const auto arguments = lookups_.arguments(current)) {
                if (auto agent = AgentCatalog::matchArguments(*arguments)) return agent;
            }
        }
        if (remaining == 0 || link->ppid <= 1) return std::nullopt;
        current = link->ppid;
    }
}

const AgentProcessResolver::Entry* AgentProcessResolver::validEntry(std::int32_t pid,
                                                                    std::optional<std::int32_t> version,
                                                                    Date now) const {
    const auto cached = cache_.find(pid);
    if (cached == cache_.end() || cached->second.expires <= now || cached->second.version != version) return nullptr;
    return &cached->second;
}

void AgentProcessResolver::purgeExpired(Date now) {
    std::erase_if(cache_, [now](const auto& item) { return item.second.expires <= now; });
}

AgentProcessResolver::Lookups AgentProcessResolver::systemLookups() {
    return {defaultParent, defaultArguments, defaultVersion};
}

std::optional<AgentProcessResolver::ProcessLink> AgentProcessResolver::defaultParent(std::int32_t pid) {
    auto parentage = processes().parentage(pid);
    if (!parentage) return std::nullopt;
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

}  // namespace tolva
