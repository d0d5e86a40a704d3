/*
 * Builds the value-dependent sentences of the Settings window from plain arguments, keeping no
 * state of its own. Numbers are cut or checked first, then handed to the localization and locale
 * helpers, so callers receive finished text. Where a value is missing or does not have the
 * expected form, the result is empty, absent or the input itself, never an error.
 */
#include "settingswindow/SettingsTexts.h"

#include <cmath>

#include "foundation/Localization.h"
#include "geo/GeoUpdatePlan.h"
#include "locale/LocaleFormat.h"
#include "settingswindow/PromptDeadlineStepper.h"

namespace sentora::SettingsTexts {
namespace {

// Cuts off the fraction instead of rounding, so 59.9 shows as 59. The 64-bit result matches the
// %lld in the sentences.
std::int64_t wholeSeconds(double seconds) { return static_cast<std::int64_t>(std::trunc(seconds)); }

// Reads decimal digits from left to right: "03" gives 0, then 3. A sign, a space or any other
// character gives no value, while an empty text gives 0. There is no limit on length, so callers
// pass short pieces; monthLabel passes four and two characters.
std::optional<int> digits(std::string_view text) {
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string monthLabel(std::string_view text, const tolva::Locale& locale) {
    // The length is tested first, which makes the index and both substr calls below valid.
    if (text.size() != 7 || text[4] != '-') return std::string(text);
    const auto year = digits(text.substr(0, 4));
    const auto month = digits(text.substr(5, 2));
    // "2025-13" has the right shape but no such month, so it is returned as it came.
    if (!year || !month || *month < 1 || *month > 12) return std::string(text);
    return tolva::LocaleFormat::monthAndYear(*year, *month, locale);
}

std::string deadlineDetail(double seconds) { return tolva::localizedFormat("%lld seconds", {wholeSeconds(seconds)}); }

std::string deadlineLabel(double seconds) {
    return tolva::localizedFormat("Wait for my answer: %lld s", {wholeSeconds(seconds)});
}

std::string deadlineHeldNote(double seconds) {
    const double held = PromptDeadlineStepper::heldSeconds(seconds);
    // heldSeconds returns the smaller of the deadline and the filter's limit. If it equals the
    // deadline, the limit changes nothing and there is no note to show.
    if (held >= seconds) return {};
    return tolva::localizedFormat(
        "A new connection can be held for at most %lld seconds, so Vigila waits %lld seconds for your answer.",
        {wholeSeconds(held), wholeSeconds(held)});
}

std::optional<std::string> countryDatabaseMonth(std::optional<double> buildEpoch, const tolva::Locale& locale) {
    if (!buildEpoch) return std::nullopt;
    return monthLabel(tolva::GeoUpdatePlan::monthKey(*buildEpoch), locale);
}

std::string countryDatabaseStatus(const GeoUpdater::Status& status, std::optional<tolva::Date> lastCheck,
                                  tolva::Date now, const tolva::Locale& locale) {
    using State = GeoUpdater::Status::State;
    switch (status.state) {
        // Here the detail is a month key such as "2025-03"; in the failed state it is already the
        // message to show.
        case State::updated: return tolva::localizedFormat("Updated to %@", {monthLabel(status.detail, locale)});
        case State::failed: return status.detail;
        case State::checking: return tolva::localized("Checking…");
        case State::upToDate: return tolva::localized("Up to date");
        case State::notConfigured: return tolva::localized("Updates aren’t set up in this version yet.");
        // Only the idle state goes on to the date of the last check; the other states have
        // returned their sentence by then.
        case State::idle: break;
    }
    if (!lastCheck) return tolva::localized("Not checked yet");
    return tolva::localizedFormat("Last checked %@",
                                  {tolva::LocaleFormat::relativeTime(lastCheck->secondsSince(now), locale)});
}

std::string savedConnections(std::int64_t count, const tolva::Locale& locale) {
    return tolva::LocaleFormat::integer(count, locale);
}

}  // namespace sentora::SettingsTexts
