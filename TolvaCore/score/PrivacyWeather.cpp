/*
 * Reduces an hour's counts and two switches to one weather word through a ladder of tests where
 * the first match wins.
 */
#include "score/PrivacyWeather.h"

namespace tolva {

PrivacyWeather currentPrivacyWeather(std::int64_t connections, std::int64_t blocked, bool surge, bool killSwitch,
                                     std::int64_t hour) {
    if (killSwitch) return PrivacyWeather::sheltered;
    if (surge) return PrivacyWeather::storm;
    // 24 blocked connections still give cloudy; 25 give showers.
    if (blocked > 24) return PrivacyWeather::showers;
    if (blocked >= 1) return PrivacyWeather::cloudy;
    if (connections > 4) return PrivacyWeather::clear;
    if (hour < 6 || hour >= 22) return PrivacyWeather::calmNight;
    return PrivacyWeather::calm;
}

}  // namespace tolva
