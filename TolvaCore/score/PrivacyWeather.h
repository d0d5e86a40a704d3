#pragma once

#include <array>
#include <cstdint>

#include "foundation/RawValue.h"

namespace tolva {

// One word for the current hour's privacy: sheltered by the kill switch, a storm during an upload
// surge, showers or clouds when connections were blocked, clear when busy, calm otherwise.
enum class PrivacyWeather { sheltered, storm, showers, cloudy, clear, calm, calmNight };

template <>
inline constexpr auto enumCases<PrivacyWeather> = std::to_array<EnumCase<PrivacyWeather>>({
    {PrivacyWeather::sheltered, "sheltered"},
    {PrivacyWeather::storm, "storm"},
    {PrivacyWeather::showers, "showers"},
    {PrivacyWeather::cloudy, "cloudy"},
    {PrivacyWeather::clear, "clear"},
    {PrivacyWeather::calm, "calm"},
    {PrivacyWeather::calmNight, "calmNight"},
});

// The weather of an hour from its connection and block counts; `hour` is the clock hour, 0...23.
PrivacyWeather currentPrivacyWeather(std::int64_t connections, std::int64_t blocked, bool surge, bool killSwitch,
                                     std::int64_t hour);

}  // namespace tolva
