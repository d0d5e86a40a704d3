#include "names/ScopedDNSCache.h"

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

bool ScopedDNSCache::isSystemResolver(const AppIdentity& app) const { return systemResolvers_.contains(app.path); }

std::string_view ScopedDNSCache::scopedKey(std::string_view appKey, std::string_view ip, std::string& storage) {
    storage.assign(appKey);
    storage.push_back('\n');
    storage.append(ip);
    return storage;
}

void ScopedDNSCache::insert(const AppIdentity& learner, const std::vector<DNSParser::Mapping>& mappings, Date now) {
    if (mappings.empty()) return;
    if (isSystemResolver(learner)) return insertShared(mappings, now);
    const auto appKey = learner.appKey();
    std::vector<DNSParser::Mapping> scoped = mappings;
    for (auto& mapping : scoped) {
        std::string storage;
        mapping.ip = std::string(scopedKey(appKey, mapping.ip, storage));
    }
    scoped_.insert(scoped, now);
}

void ScopedDNSCache::insertShared(const std::vector<DNSParser::Mapping>& mappings, Date now) {
    shared_.insert(mappings, now);
}

std::optional<std::string> ScopedDNSCache::name(std::string_view ip, const AppIdentity& asker, Date now) const {
    AppIdentity::KeyBuffer buffer;
    std::string storage;
    if (auto own = scoped_.name(scopedKey(asker.appKey(buffer), ip, storage), now)) return own;
    return shared_.name(ip, now);
}

}  // namespace tolva
