/*
 * Turns a Wi-Fi name, an optional place and a security level into a network context, and gives
 * that context its JSON fields and its hash.
 */
#include "autopilot/NetworkContext.h"

#include <fmt/format.h>

#include "foundation/Hashing.h"
#include "json/FieldCoding.h"

namespace tolva {

const NetworkContext NetworkContext::unknown{};

NetworkContext NetworkContext::makeID(const std::optional<std::string>& wifiName,
                                      const std::optional<std::string>& placeID, WiFiSecurityLevel security) {
    // Tested before the place, so a place without a Wi-Fi name still gives the unknown context.
    if (!wifiName || wifiName->empty()) return unknown;
    const auto hashed = [](std::string_view prefix, const std::string& name) {
        return fmt::format("{}{:x}", prefix, fnv1a64(name));
    };
    NetworkContext context;
    // The prefix keeps a place and a Wi-Fi with the same text apart, as their digests are equal.
    context.id = placeID ? hashed("place-", *placeID) : hashed("wifi-", *wifiName);
    switch (security) {
        case WiFiSecurityLevel::open:
        case WiFiSecurityLevel::weak: context.kind = Kind::open; break;
        case WiFiSecurityLevel::strong: context.kind = Kind::secured; break;
        case WiFiSecurityLevel::unknown: context.kind = Kind::unknown; break;
    }
    return context;
}

}  // namespace tolva

namespace {
constexpr auto networkContextFields = tolva::JSON::fields<tolva::NetworkContext>(
    tolva::JSON::field("id", &tolva::NetworkContext::id), tolva::JSON::field("kind", &tolva::NetworkContext::kind));
}  // namespace

TOLVA_JSON_DEFINE_CODING(tolva::NetworkContext, networkContextFields);

// Presence is hashed as well because an absent id and an empty one both yield an empty string
// here.
std::size_t std::hash<tolva::NetworkContext>::operator()(const tolva::NetworkContext& context) const noexcept {
    return tolva::hashValues(context.id.has_value(), context.id.value_or(std::string()), tolva::rawValue(context.kind));
}
