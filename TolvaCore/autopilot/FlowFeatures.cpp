/*
 * Turns the facts of one connection into the ordered text keys that the autopilot weighs.
 * `keyList` does the work: it derives the host's registrable domain and concepts, writes the keys
 * for single facts first, then those that pair the network and the mode with other facts. `keys`
 * copies the same list into separate strings.
 */
#include "autopilot/FlowFeatures.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "hosts/DomainName.h"
#include "hosts/HostInput.h"
#include "net/IPAddress.h"
#include "security/SecurityPolicy.h"

namespace tolva {
namespace {

// The security policy's cleartext-protocol ports and the two plain web ports.
constexpr auto plaintextPorts = [] {
    // Sized from the policy's list, with the last two slots kept for the web ports, so a port
    // added to the policy counts here too.
    std::array<std::uint16_t, SecurityPolicy::plaintextPorts.size() + 2> ports{};
    std::ranges::copy(SecurityPolicy::plaintextPorts, ports.begin());
    ports[ports.size() - 2] = 80;
    ports[ports.size() - 1] = 8080;
    return ports;
}();

std::optional<std::string> domainOf(const std::optional<std::string>& host) {
    if (!host) return std::nullopt;
    // Backing for the normalised view, so it must stay alive until the domain has been derived.
    std::string storage;
    const std::string_view normalized = HostInput::normalizedHost(*host, storage);
    if (IPAddress::parse(normalized)) return std::nullopt;
    return DomainName::registrable(normalized);
}

}  // namespace

std::vector<std::string> FeatureKeys::strings() const {
    std::vector<std::string> list;
    list.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) list.emplace_back((*this)[i]);
    return list;
}

std::optional<std::string> FlowFeatures::domain() const { return domainOf(host); }

HostConceptSet FlowFeatures::concepts() const { return host ? HostConcepts::concepts(*host) : HostConceptSet{}; }

std::vector<std::string> FlowFeatures::keys() const { return keyList().strings(); }

FeatureKeys FlowFeatures::keyList() const {
    const std::string_view a = appKey;
    const std::string_view c = rawValue(category);
    const std::optional<std::string> d = domain();
    const HostConceptSet k = concepts();
    // A 16-bit port has at most five digits, so the conversion always fits and its error code
    // needs no check.
    std::array<char, 8> portDigits{};
    const auto portEnd = std::to_chars(portDigits.begin(), portDigits.end(), port).ptr;
    const std::string_view portText(portDigits.data(), static_cast<std::size_t>(portEnd - portDigits.begin()));

    FeatureKeys keys;
    // Room for every key at once: the app and the domain recur in up to four keys each, and the
    // network and mode pair with every concept.
    keys.reserve(64, 640 + 4 * (a.size() + (d ? d->size() : 0)) + (network.id ? 12 * network.id->size() : 0));
    keys.add("bias");
    keys.add("app:", a);
    keys.add("cat:", c);
    keys.add("port:", portText);
    keys.add("proto:", rawValue(proto));
    keys.add("dir:", rawValue(direction));
    if (teamID) keys.add("team:", *teamID);
    if (isPlatformBinary) keys.add(platformBinaryKey);
    if (!isSigned) keys.add("unsigned");
    if (signatureInvalid) keys.add("invalid-signature");
    if (d) {
        keys.add("domain:", *d);
        keys.add("app+domain:", a, "|", *d);
    } else {
        // A flow without a host gets this key as well as one to an address literal.
        keys.add("ip-only");
    }
    if (brand)
        keys.add("brand:", *brand);
    else
        keys.add("unknown-company");
    if (country) keys.add("country:", *country);
    keys.add(seenBeforeForApp ? "familiar" : "new-for-app");
    if (std::ranges::find(plaintextPorts, port) != plaintextPorts.end()) keys.add("plaintext-port");
    // Hours 0 to 5 are night, 6 to 23 day.
    keys.add(hour < 6 ? "night" : "day");
    k.forEachSorted([&](HostConcept hostConcept) { keys.add("concept:", rawValue(hostConcept)); });

    // A context with its value: the network, then the mode, each paired with the app, the
    // category, the domain and every concept.
    const auto addContext = [&](std::string_view family, std::string_view value) {
        // The context's value comes before the bar and the paired one after it, as in
        // `net+cat:home|telemetry`. `AutopilotDecision::reasonText` relies on this: it cuts the
        // family at the first colon and picks the parts by their position.
        keys.add(family, ":", value);
        keys.add(family, "+app:", value, "|", a);
        keys.add(family, "+cat:", value, "|", c);
        if (d) keys.add(family, "+domain:", value, "|", *d);
        k.forEachSorted(
            [&](HostConcept hostConcept) { keys.add(family, "+concept:", value, "|", rawValue(hostConcept)); });
    };
    if (network.id) addContext("net", *network.id);
    if (network.kind == NetworkContext::Kind::open) {
        // Depends on the network's kind alone, so an open network without an id still gets these
        // two keys.
        keys.add("open-network");
        keys.add("open-network+cat:", c);
    }
    if (mode) addContext("mode", rawValue(*mode));
    return keys;
}

}  // namespace tolva
