/*
 * Compares a network with what is remembered of its name, and the results of one scan with each
 * other. Both checks only read their input and rely on the numeric order of the levels, in which
 * `unknown` is lowest and must be left out first. evaluate has to run before
 * WiFiTrustStore::remember notes the same join: remember overwrites the stored level, and the
 * downgrade would no longer show.
 */
#include "wifi/WiFiTrust.h"

#include <algorithm>
#include <set>

namespace tolva::WiFiTrust {
namespace {

WiFiWarning warning(std::string_view ssid, std::string_view bssid, WiFiWarning::Kind kind, WiFiSecurityLevel current,
                    std::optional<WiFiSecurityLevel> previous) {
    return {std::string(ssid), std::string(bssid), kind, current, previous};
}

}  // namespace

std::optional<WiFiWarning> evaluate(std::string_view ssid, std::string_view bssid, WiFiSecurityLevel current,
                                    const WiFiTrustStore::Networks& networks) {
    const auto network = networks.find(std::string(ssid));
    if (network == networks.end() || network->second.empty()) return std::nullopt;
    if (current == WiFiSecurityLevel::unknown) return std::nullopt;
    const auto& sightings = network->second;

    if (const auto known = std::ranges::find(sightings, bssid, &WiFiSighting::bssid); known != sightings.end()) {
        // A known access point is held only to its own last level, not to the name's best; an
        // equal or stronger level passes.
        if (known->security == WiFiSecurityLevel::unknown || current >= known->security) return std::nullopt;
        return warning(ssid, bssid, WiFiWarning::Kind::securityDowngrade(), current, known->security);
    }

    // Stays empty when every remembered level is unknown; the new access point is then reported
    // without a previous level.
    std::optional<WiFiSecurityLevel> best;
    for (const auto& sighting : sightings) {
        if (sighting.security != WiFiSecurityLevel::unknown && (!best || sighting.security > *best)) {
            best = sighting.security;
        }
    }
    // With weak and strong remembered, a new access point at weak is a downgrade from strong; at
    // strong it is only new.
    if (best && current < *best) return warning(ssid, bssid, WiFiWarning::Kind::securityDowngrade(), current, best);
    return warning(ssid, bssid, WiFiWarning::Kind::newAccessPoint(), current, best);
}

std::optional<WiFiWarning> checkDuplicates(std::string_view ssid,
                                           std::span<const std::pair<std::string, WiFiSecurityLevel>> scan) {
    const std::pair<std::string, WiFiSecurityLevel>* weakest = nullptr;
    std::optional<WiFiSecurityLevel> strongest;
    std::set<WiFiSecurityLevel> levels;
    for (const auto& result : scan) {
        const WiFiSecurityLevel level = result.second;
        if (level == WiFiSecurityLevel::unknown) continue;
        levels.insert(level);
        // The strict comparison keeps the first of equally weak results: for weak, strong, open,
        // open the warning names the first open one and strong as the other level.
        if (!weakest || level < weakest->second) weakest = &result;
        if (!strongest || level > *strongest) strongest = level;
    }
    // Two distinct levels also guarantee that weakest and strongest are set below.
    if (levels.size() < 2) return std::nullopt;
    return warning(ssid, weakest->first, WiFiWarning::Kind::duplicateBroadcast(*strongest), weakest->second,
                   std::nullopt);
}

}  // namespace tolva::WiFiTrust
