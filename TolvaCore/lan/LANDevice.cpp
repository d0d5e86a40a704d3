/*
 * Works out what to show for a device: its type and its name. Both go from the user's own choice
 * to weaker sources, and both are computed afresh on each call, so they follow changes in the
 * fields. cleanHostname shapes only the displayed name; classification gets the raw host name.
 */
#include "lan/LANDevice.h"

#include <algorithm>
#include <array>

#include "foundation/Unicode.h"
#include "lan/DeviceClassifier.h"

namespace tolva {
namespace {

constexpr std::array<std::string_view, 6> localDomainSuffixes = {".local",       ".home", ".lan",
                                                                 ".localdomain", ".box",  ".station"};

// The host name without its last `count` user-perceived characters.
std::string_view droppingLastCharacters(std::string_view name, std::size_t count) {
    // The pieces are views into name, which makes the pointer difference below a byte offset.
    const auto characters = unicode::characters(name);
    if (count >= characters.size()) return {};
    const auto& firstDropped = characters[characters.size() - count];
    return name.substr(0, static_cast<std::size_t>(firstDropped.data() - name.data()));
}

}  // namespace

DeviceKind LANDevice::kind() const {
    if (userKind) return *userKind;
    return DeviceClassifier::classify(hostname, vendor, isGateway);
}

std::string LANDevice::displayName() const {
    if (label && !label->empty()) return *label;
    if (hostname) {
        if (auto cleaned = cleanHostname(*hostname)) return std::move(*cleaned);
    }
    if (const std::string* maker = vendor.name()) return *maker;
    return mac;
}

std::optional<std::string> LANDevice::cleanHostname(std::string_view hostname) {
    const std::string lowered = unicode::lowercased(hostname);
    std::string_view base = hostname;
    for (const auto suffix : localDomainSuffixes) {
        if (lowered.ends_with(suffix)) {
            // The suffix was found in the lowered copy, whose byte length can differ from the
            // original's, so the cut counts characters. "Living-Room-TV.local" loses six and ends
            // as "Living Room TV".
            base = droppingLastCharacters(hostname, suffix.size());
            break;
        }
    }
    std::string spaced(base);
    std::ranges::replace(spaced, '-', ' ');
    const std::string trimmed(unicode::trimmingSpaces(spaced));
    if (trimmed.empty()) return std::nullopt;
    std::string withoutDots = trimmed;
    std::erase(withoutDots, '.');
    if (withoutDots.empty() || unicode::isAllNumeric(withoutDots)) return std::nullopt;
    return trimmed;
}

}  // namespace tolva
