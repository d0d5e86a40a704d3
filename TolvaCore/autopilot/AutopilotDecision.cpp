#include "autopilot/AutopilotDecision.h"

#include <algorithm>
#include <ranges>

#include "autopilot/FlowFeatures.h"
#include "foundation/Localization.h"
#include "foundation/Text.h"
#include "security/SecurityLevel.h"

namespace tolva {
namespace {

struct KeyPhrase {
    std::string_view key;
    std::string_view phrase;
};

constexpr KeyPhrase wholeKeyPhrases[] = {
    {FlowFeatures::platformBinaryKey, "system tool"},
    {"unsigned", "unsigned app"},
    {"invalid-signature", "invalid signature"},
    {"ip-only", "no hostname"},
    {"unknown-company", "unknown company"},
    {"new-for-app", "new destination for this app"},
    {"familiar", "familiar destination"},
    {"plaintext-port", "unencrypted port"},
    {"night", "night-time"},
    // Autopilot reason: a Wi-Fi network with no password or weak security.
    {"open-network", "open Wi-Fi"},
};

// The "|"-separated parts of a context value, empty parts dropped.
std::vector<std::string> contextParts(std::string_view value) { return text::splitDroppingEmpty(value, "|"); }

// The last part: the value a network context is paired with.
std::string lastPart(std::string_view value) {
    const auto parts = contextParts(value);
    return parts.empty() ? std::string() : parts.back();
}

// The mode's name (or the raw text when it names no mode) and the value it is paired with.
std::pair<std::string, std::string> modeParts(std::string_view value) {
    const auto parts = contextParts(value);
    std::string mode;
    if (!parts.empty()) {
        const auto level = fromRawValue<SecurityLevel>(parts[0]);
        mode = level ? title(*level) : parts[0];
    }
    return {std::move(mode), parts.size() > 1 ? parts[1] : std::string()};
}

std::string familyPhrase(std::string_view family, std::string_view value, std::string_view key) {
    // The value is a traffic category like telemetry.
    if (family == "cat") return localizedFormat("%@ traffic", {value});
    if (family == "brand" || family == "domain") return std::string(value);
    if (family == "app+domain") return localizedFormat("this app → %@", {lastPart(value)});
    // The value is a country code.
    if (family == "country") return localizedFormat("country %@", {value});
    if (family == "port") return localizedFormat("port %@", {value});
    // The value is a developer team ID.
    if (family == "team") return localizedFormat("developer %@", {value});
    if (family == "app") return localized("this app");
    // Autopilot reason: the Wi-Fi network the computer is on.
    if (family == "net") return localized("this network");
    if (family.starts_with("mode")) {
        const auto [mode, paired] = modeParts(value);
        // Autopilot reason. The value is a security mode name like Coffee shop.
        if (family == "mode") return localizedFormat("%@ mode", {mode});
        // The value is a security mode name like Coffee shop.
        if (family == "mode+app") return localizedFormat("this app in %@ mode", {mode});
        // First value: a traffic category like telemetry; second: a security mode name like Coffee shop.
        if (family == "mode+cat") return localizedFormat("%@ traffic in %@ mode", {paired, mode});
        // First value: a website domain or a purpose like telemetry; second: a security mode name like Coffee shop.
        if (family == "mode+domain" || family == "mode+concept")
            return localizedFormat("%@ in %@ mode", {paired, mode});
    }
    if (family == "net+app") return localized("this app on this network");
    // The value is a traffic category like telemetry.
    if (family == "net+cat") return localizedFormat("%@ traffic on this network", {lastPart(value)});
    // The value is a traffic category like telemetry.
    if (family == "open-network+cat") return localizedFormat("%@ traffic on open Wi-Fi", {lastPart(value)});
    // The value is a website domain or a purpose like telemetry.
    if (family == "net+domain" || family == "net+concept")
        return localizedFormat("%@ on this network", {lastPart(value)});
    return std::string(key);
}

}  // namespace

std::string AutopilotDecision::reasonText(std::string_view featureKey) {
    if (const auto colon = featureKey.find(':'); colon != std::string_view::npos)
        return familyPhrase(featureKey.substr(0, colon), featureKey.substr(colon + 1), featureKey);
    for (const auto& [key, phrase] : wholeKeyPhrases) {
        if (key == featureKey) return localized(phrase);
    }
    return std::string(featureKey);
}

std::string AutopilotDecision::explanation() const {
    constexpr std::size_t shown = 3;
    std::vector<std::string> parts;
    for (const auto& reason : reasons | std::views::take(shown))
        parts.push_back(reasonText(reason.feature) + (reason.weight > 0 ? " ↑block" : " ↓allow"));
    return text::joined(parts, ", ");
}

}  // namespace tolva
