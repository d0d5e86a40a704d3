#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/Date.h"
#include "locale/Locale.h"
#include "parental/ShieldService.h"

// What a shield's tile says under its blurb: how much it blocked, and the state of its list.
namespace sentora::ShieldTileText {

struct Lines {
    // "1,284 connections blocked in total": only while the shield is on and it blocked any.
    std::optional<std::string> blocked;
    // The list's size and age, or that it waits for its download: only while the shield is on.
    std::optional<std::string> list;
    bool spinner = false;
    // The last update of one of its own lists failed; the list in force stays.
    bool failedNote = false;

    friend bool operator==(const Lines&, const Lines&) = default;
};

Lines lines(bool on, const ShieldService::Status* status, bool updating, std::int64_t blockedInTotal, tolva::Date now,
            const tolva::Locale& locale);

}  // namespace sentora::ShieldTileText
