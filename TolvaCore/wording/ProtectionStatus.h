#pragma once

#include <array>
#include <string>

#include "foundation/RawValue.h"

namespace tolva {

// How well the machine is protected, in one word and one sentence.
enum class ProtectionStatus { strong, needsAttention, off, notRunning, stopped };

template <>
inline constexpr auto enumCases<ProtectionStatus> = std::to_array<EnumCase<ProtectionStatus>>({
    {ProtectionStatus::strong, "strong"},
    {ProtectionStatus::needsAttention, "needsAttention"},
    {ProtectionStatus::off, "off"},
    {ProtectionStatus::notRunning, "notRunning"},
    {ProtectionStatus::stopped, "stopped"},
});

// Off whenever protection is switched off; with it on, stopped while a filter that ran is gone, not
// running until the filter runs, then strong from a security score of 75.
ProtectionStatus protectionStatus(bool filterRunning, bool protectionOn, int score, bool filterStopped = false);

std::string title(ProtectionStatus status);
std::string detail(ProtectionStatus status);

}  // namespace tolva
