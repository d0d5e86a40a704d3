/*
 * Turns stored preferences into display rows, one for each and in the order given. An empty list
 * gives an empty result, and nothing is kept between calls.
 */
#include "assistant/PreferenceRows.h"

#include "foundation/Calendar.h"
#include "locale/LocaleFormat.h"

namespace sentora::PreferenceRows {

std::vector<Row> rows(std::span<const tolva::Preference> preferences, const tolva::Calendar& calendar,
                      const tolva::Locale& locale) {
    std::vector<Row> result;
    for (const auto& preference : preferences) {
        // The date is formatted in the calendar's time zone, so a preference made near midnight
        // can show a different day under another calendar.
        result.push_back({.id = preference.id.uuidString(),
                          .sentence = "\u201C" + preference.text + "\u201D",
                          .detail = preference.summary + " \u00B7 " +
                                    tolva::LocaleFormat::abbreviatedDate(preference.createdAt,
                                                                         calendar.timeZoneIdentifier(), locale)});
    }
    return result;
}

}  // namespace sentora::PreferenceRows
