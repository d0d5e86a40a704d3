#include "names/ScopedDNSCache.h"

#include <algorithm>

namespace tolva {

std::vector<std::string> ScopedDNSCache::defaultSystemResolvers() {
    return {
        "/usr/lib/systemd/systemd-resolved",
        "/usr/sbin/dnsmasq",  // NetworkManager's and libvirt's local caches
        "/usr/sbin/unbound",
        "/usr/sbin/named",
    };
}

ScopedDNSCache::ScopedDNSCache(std::size_t capacity, double minTTL, std::vector<std::string> systemResolvers)
    : systemResolvers_(systemResolvers.begin(), systemResolvers.end()),
      shared_(capacity, minTTL),
      scoped_(capacity, minTTL) {}

bool ScopedDNSCache::isSystemResolver(const AppIdentity& app, std::optional<std::uint32_t> uid) const {
    const bool packaged = app.signingID && !app.teamID && app.isPlatformBinary && !app.signatureInvalid;
    const bool systemUser = uid && (*uid < firstOrdinaryUser || *uid == nobody);
    return packaged && systemUser && systemResolvers_.contains(app.path);
}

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

void ScopedDNSCache::insert(const AppIdentity& learner, std::optional<std::uint32_t> uid,
                            const std::vector<DNSParser::Mapping>& mappings, Date now) {
    if (mappings.empty()) return;
    if (isSystemResolver(learner, uid)) return insertShared(mappings, now);
    const auto appKey = learner.appKey();
    std::vector<DNSParser::Mapping> scoped = mappings;
    for (auto& mapping : scoped) {
        KeyBuffer buffer;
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
