#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "navigation/Page.h"
#include "score/PrivacyWeather.h"
#include "traffic/UploadSurgeDetector.h"
#include "wording/DailyStats.h"

namespace tolva {
class Locale;
}

// The privacy-weather pill on Home: the current hour summed up as a weather report.
namespace sentora::WeatherPill {

struct Inputs {
    tolva::DailyStats today;
    std::map<std::string, tolva::UploadSurge> surges;  // by destination region code
    bool killSwitch = false;
    int hour = 0;  // the current clock hour, 0–23
};

struct Look {
    tolva::PrivacyWeather weather = tolva::PrivacyWeather::calm;
    std::string symbol;
    std::string tone;  // the symbol's colour, by its name in the theme
    std::string headline;
    std::string detail;
    std::string tooltip;
    bool storm = false;  // the red detail and glowing outline

    // Read out as the headline, a comma and the detail.
    std::string accessibleLabel() const { return headline + ", " + detail; }
};

tolva::PrivacyWeather weather(const Inputs& inputs);
Look look(const Inputs& inputs, const tolva::Locale& locale);

// Where a click leads: the world map while something surges, else Activity.
Page target(const std::map<std::string, tolva::UploadSurge>& surges);

}  // namespace sentora::WeatherPill
