#pragma once

#include <array>

#include "foundation/RawValue.h"

namespace tolva {

// What a remote host is for, judged from the words of its name. The first four are the privacy
// concepts.
enum class HostConcept { telemetry, ads, tracking, crashReports, signIn, updates, licensing, push };

template <>
inline constexpr auto enumCases<HostConcept> = std::to_array<EnumCase<HostConcept>>({
    {HostConcept::telemetry, "telemetry"},
    {HostConcept::ads, "ads"},
    {HostConcept::tracking, "tracking"},
    {HostConcept::crashReports, "crashReports"},
    {HostConcept::signIn, "signIn"},
    {HostConcept::updates, "updates"},
    {HostConcept::licensing, "licensing"},
    {HostConcept::push, "push"},
});

}  // namespace tolva
