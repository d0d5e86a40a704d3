/*
 * Keeps names learned from DNS answers in two caches: one that serves every program, and one whose
 * keys join the learning program's key with the address. `insert` picks the cache by who learned
 * the answer; `name` looks for the asker's own entry first, then the shared one. Both build the
 * joined key with `scopedKey`, or they would miss each other's entries.
 */
#include "names/ScopedDNSCache.h"

#include <algorithm>

namespace tolva {

ScopedDNSCache::ScopedDNSCache(std::size_t capacity, double minTTL, ResolverServices resolvers)
    : resolvers_(std::move(resolvers)), shared_(capacity, minTTL), scoped_(capacity, minTTL) {}

std::string_view ScopedDNSCache::scopedKey(std::string_view appKey, std::string_view ip, KeyBuffer& buffer) {
    const std::size_t size = appKey.size() + 1 + ip.size();
    if (size > buffer.bytes.size()) {
        buffer.spilled.assign(appKey);
        buffer.spilled.push_back('\n');
        buffer.spilled.append(ip);
        return buffer.spilled;
    }
    char* out = std::ranges::copy(appKey, buffer.bytes.data()).out;
    *out++ = '\n';
    std::ranges::copy(ip, out);
    return {buffer.bytes.data(), size};
}

void ScopedDNSCache::insert(const AppIdentity& learner, std::int32_t pid, std::optional<std::uint32_t> uid,
                            const std::vector<DNSParser::Mapping>& mappings, Date now) {
    if (mappings.empty()) return;
    if (resolvers_.runs(learner, pid, uid)) return insertShared(mappings, now);
    const auto appKey = learner.appKey();
    std::vector<DNSParser::Mapping> scoped = mappings;
    for (auto& mapping : scoped) {
        KeyBuffer buffer;
        // The key becomes a string of its own before it replaces the address it was built from.
        mapping.ip = std::string(scopedKey(appKey, mapping.ip, buffer));
    }
    scoped_.insert(scoped, now);
}

void ScopedDNSCache::insertShared(const std::vector<DNSParser::Mapping>& mappings, Date now) {
    shared_.insert(mappings, now);
}

std::optional<std::string> ScopedDNSCache::name(std::string_view ip, const AppIdentity& asker, Date now) const {
    AppIdentity::KeyBuffer appKey;
    KeyBuffer key;
    if (auto own = scoped_.name(scopedKey(asker.appKey(appKey), ip, key), now)) return own;
    return shared_.name(ip, now);
}

}  // namespace tolva
