#include "parental/ShieldTileText.h"

#include "foundation/Localization.h"
#include "locale/LocaleFormat.h"

namespace sentora::ShieldTileText {

Lines lines(bool on, const ShieldService::Status* status, bool updating, std::int64_t blockedInTotal, tolva::Date now,
            const tolva::Locale& locale) {
    Lines lines;
    if (!on) return lines;
    if (blockedInTotal >= 1) {
        // A shield's all-time block count, e.g. "1,284 connections blocked in total".
        lines.blocked = tolva::localizedFormat("%@ connections blocked in total",
                                               {tolva::LocaleFormat::integer(blockedInTotal, locale)});
    }
    if (!status || status->names <= 0) {
        lines.spinner = updating;
        lines.list = tolva::localized(updating ? "Downloading the list\u2026" : "Waiting for the list to download.");
        return lines;
    }
    const auto names = tolva::LocaleFormat::integer(status->names, locale);
    if (status->updated) {
        // A shield's list size and age, e.g. "84,767 sites blocked · updated 2 hours ago".
        lines.list = tolva::localizedFormat(
            "%@ sites blocked \u00B7 updated %@",
            {names, tolva::LocaleFormat::relativeTime(status->updated->secondsSince(now), locale)});
    } else {
        // A shield's list size, e.g. "84,767 sites blocked".
        lines.list = tolva::localizedFormat("%@ sites blocked", {names});
    }
    lines.failedNote = !status->failed.empty();
    return lines;
}

}  // namespace sentora::ShieldTileText
