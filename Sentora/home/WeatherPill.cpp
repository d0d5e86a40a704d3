/*
 * Sums up the current hour's connections and blocks, the upload surges and the kill switch as one
 * kind of weather, then words it for display. look asks weather for the kind first and derives
 * symbol, tone, headline, detail and tooltip from that single result, so they cannot contradict
 * each other. target reads the surges alone, not the kind of weather.
 */
#include "home/WeatherPill.h"

#include "foundation/Localization.h"
#include "locale/LocaleNames.h"
#include "menubar/StatusLabel.h"

namespace sentora::WeatherPill {

using tolva::PrivacyWeather;

namespace {

// An hour outside the series counts as 0. The sign is tested before the cast, because a negative
// hour would turn into a huge index.
std::int64_t atHour(const tolva::DailyStats::Hours& series, int hour) {
    return hour >= 0 && static_cast<std::size_t>(hour) < series.size() ? series[static_cast<std::size_t>(hour)] : 0;
}

// The fields point to string literals, so copies need no ownership. The headline is still the
// untranslated text; look localizes it.
struct Face {
    const char* symbol;
    const char* tone;
    const char* headline;
};

Face face(PrivacyWeather weather) {
    switch (weather) {
        case PrivacyWeather::sheltered: return {"umbrella.fill", "accentSoft", "Sheltered"};
        case PrivacyWeather::storm: return {"cloud.bolt.rain.fill", "danger", "Storm"};
        case PrivacyWeather::showers: return {"cloud.rain.fill", "accentSoft", "Showers"};
        case PrivacyWeather::cloudy: return {"cloud.sun.fill", "accentPale", "A few clouds"};
        case PrivacyWeather::clear: return {"sun.max.fill", "warning", "Clear"};
        case PrivacyWeather::calm: return {"wind", "textSecondary", "Calm"};
        case PrivacyWeather::calmNight: return {"moon.stars.fill", "accentPale", "Calm night"};
    }
    // Reached only by a value that is none of the enumerators. The switch has no default, so a
    // compiler can warn when a new kind lacks a face.
    return {"wind", "textSecondary", "Calm"};
}

// Storm and showers explain what is happening and what to do about it; the other kinds share one
// general text.
std::string tooltip(PrivacyWeather weather) {
    switch (weather) {
        case PrivacyWeather::storm:
            return tolva::localized(
                "This computer is suddenly sending much more data than usual to one country. Open the World map to "
                "see where.");
        case PrivacyWeather::showers:
            return tolva::localized(
                "Vigila blocked many connections this hour, mostly trackers and telemetry. Click to see them.");
        default:
            return tolva::localized(
                "Your privacy weather: what Vigila saw and blocked in the last hour. Click to see the connections.");
    }
}

}  // namespace

// Only whether there is a surge matters for the kind; which one to name is decided in look.
PrivacyWeather weather(const Inputs& inputs) {
    return tolva::currentPrivacyWeather(atHour(inputs.today.connectionsByHour, inputs.hour),
                                        atHour(inputs.today.blockedByHour, inputs.hour), !inputs.surges.empty(),
                                        inputs.killSwitch, inputs.hour);
}

Look look(const Inputs& inputs, const tolva::Locale& locale) {
    Look result;
    result.weather = weather(inputs);
    const auto parts = face(result.weather);
    result.symbol = parts.symbol;
    result.tone = parts.tone;
    result.headline = tolva::localized(parts.headline);
    result.tooltip = tooltip(result.weather);
    result.storm = result.weather == PrivacyWeather::storm;
    switch (result.weather) {
        case PrivacyWeather::calm:
        case PrivacyWeather::calmNight: result.detail = tolva::localized("almost nothing going out"); break;
        case PrivacyWeather::storm: {
            // Several regions can surge at once, but the detail has room for one: surgeToShow
            // picks its code, which is then turned into a name in the given locale.
            const auto region = StatusLabel::surgeToShow(inputs.surges);
            const auto country = region ? tolva::LocaleNames::region(*region, locale) : std::nullopt;
            result.detail = tolva::localized("unusual upload to ") + country.value_or("");
            break;
        }
        case PrivacyWeather::sheltered: result.detail = tolva::localized("kill switch on"); break;
        // Showers, cloudy and clear come here and show the count itself. One block has its own
        // text because the plural wording would not fit it; zero uses the plural form.
        default: {
            const auto blocked = atHour(inputs.today.blockedByHour, inputs.hour);
            result.detail = blocked == 1 ? tolva::localized("1 blocked this hour")
                                         : tolva::localizedFormat("%lld blocked this hour", {blocked});
        }
    }
    return result;
}

Page target(const std::map<std::string, tolva::UploadSurge>& surges) {
    return surges.empty() ? Page::connections : Page::globe;
}

}  // namespace sentora::WeatherPill
