#pragma once

#include <array>
#include <string>

#include "foundation/RawValue.h"

namespace tolva {

// What a threat-feed listing means.
enum class ThreatCategory { malware, phishing, botnet, spamNetwork, scam };

template <>
inline constexpr auto enumCases<ThreatCategory> = std::to_array<EnumCase<ThreatCategory>>({
    {ThreatCategory::malware, "malware"},
    {ThreatCategory::phishing, "phishing"},
    {ThreatCategory::botnet, "botnet"},
    {ThreatCategory::spamNetwork, "spamNetwork"},
    {ThreatCategory::scam, "scam"},
});

// The category's user-visible title ("Botnet control server"), localized.
std::string title(ThreatCategory category);

}  // namespace tolva
