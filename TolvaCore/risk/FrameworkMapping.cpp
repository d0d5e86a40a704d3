/*
 * Chooses the framework references to cite for a threat category, a heuristic signal or the traits
 * of a connection. The first two are look-ups on a single value, while refs runs separate checks
 * on port, upload and telemetry and appends what matches, so one connection can collect several
 * references, in that order. Nothing is kept between calls except constant tables.
 */
#include "risk/FrameworkMapping.h"

#include <algorithm>
#include <array>

namespace tolva::FrameworkMapping {
namespace {

constexpr std::array<std::uint16_t, 6> clearTextPorts{21, 23, 80, 110, 143, 8080};
constexpr std::array<std::uint16_t, 14> standardPorts{80,  443, 8080, 8443, 22,  25,   465,
                                                      587, 993, 995,  53,   853, 5223, 5228};
constexpr std::array<std::string_view, 3> aiServiceBrands{"Anthropic", "OpenAI", "Google"};
constexpr std::uint64_t aiUploadThreshold = 5'000'000;

template <class Container, class Value>
bool holds(const Container& container, const Value& value) {
    return std::ranges::find(container, value) != container.end();
}

// Twice `bytesIn` is below `bytesOut`, without overflowing: a doubled count past 64 bits is not below.
bool twiceBelow(std::uint64_t bytesIn, std::uint64_t bytesOut) {
    // The limit is tested first because doubling 2^63 would wrap to 0 and pass as below nearly any
    // upload. Equality does not count: 3 MB in and 6 MB out gives false.
    return bytesIn <= UINT64_MAX / 2 && bytesIn * 2 < bytesOut;
}

}  // namespace

const std::set<std::string>& adequateCountries() {
    static const std::set<std::string> countries{
        "AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE",
        "IT", "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE",  // EU
        "IS", "LI", "NO",                                                              // rest of the EEA
        "CH", "GB", "JP", "KR", "CA", "NZ", "IL", "UY", "AR", "US",
    };
    return countries;
}

std::vector<FrameworkRef> threatRefs(ThreatCategory category) {
    switch (category) {
        case ThreatCategory::malware:
            return {FrameworkRef::attackIngressTool(), FrameworkRef::attackAppLayerProtocol()};
        case ThreatCategory::phishing: return {FrameworkRef::attackPhishing()};
        case ThreatCategory::botnet: return {FrameworkRef::attackAppLayerProtocol(), FrameworkRef::attackExfilC2()};
        case ThreatCategory::spamNetwork: return {FrameworkRef::attackAppLayerProtocol()};
        case ThreatCategory::scam: return {FrameworkRef::attackPhishing()};
    }
    return {};
}

std::vector<FrameworkRef> heuristicRefs(std::string_view signalID) {
    if (signalID == "random-name") return {FrameworkRef::attackDGA()};
    if (signalID == "punycode" || signalID == "impersonation" || signalID == "lure")
        return {FrameworkRef::attackPhishing()};
    // Signal ids are matched exactly, and any other id gives an empty list.
    return {};
}

std::vector<FrameworkRef> refs(Category category, const std::optional<std::string>& brand,
                               const std::optional<std::string>& country, std::uint16_t port, NetProto proto,
                               std::uint64_t bytesOut, std::uint64_t bytesIn) {
    std::vector<FrameworkRef> list;
    bool checkPort = true;
    if (holds(clearTextPorts, port)) {
        // Clear text over UDP is not a web protocol: no citation, and no port citation either.
        if (proto == NetProto::udp) {
            checkPort = false;
        } else {
            list.push_back(FrameworkRef::owaspCryptoFailures());
        }
    }
    // Ports up to 1024 are not cited here, whatever their use. TCP 5000 is cited; TCP 8080 is not,
    // as it is in the standard list, though it has already been cited as clear text.
    if (checkPort && proto == NetProto::tcp && port >= 1025 && !holds(standardPorts, port)) {
        list.push_back(FrameworkRef::attackNonStandardPort());
    }
    // Both volume tests must hold: 6 MB out with 2 MB in is cited, but with 3 MB in it is not, and
    // neither is an upload of exactly 5,000,000 bytes.
    if (brand && holds(aiServiceBrands, std::string_view(*brand)) && bytesOut > aiUploadThreshold &&
        twiceBelow(bytesIn, bytesOut)) {
        list.push_back(FrameworkRef::atlasLLMDataLeakage());
    }
    if (category == Category::telemetry) {
        list.push_back(FrameworkRef::cnilTrackers());
        // An unknown country adds no transfer reference. The look-up is case-sensitive, so the
        // code has to be in upper case to match the set.
        if (country && !adequateCountries().contains(*country)) list.push_back(FrameworkRef::cnilTransfer());
    }
    return list;
}

}  // namespace tolva::FrameworkMapping
