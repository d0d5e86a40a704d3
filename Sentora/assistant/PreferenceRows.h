#pragma once

#include <span>
#include <string>
#include <vector>

#include "memory/Preference.h"

namespace tolva {
class Calendar;
class Locale;
}  // namespace tolva

// The rows of the preferences list: each sentence the user told Vigila between quotation marks,
// and under it what it did and when.
namespace sentora::PreferenceRows {

struct Row {
    std::string id;        // the preference's, upper-case
    std::string sentence;  // “block Zoom at night”
    std::string detail;    // "Block Zoom connections at night · Dec 19, 2026"
    friend bool operator==(const Row&, const Row&) = default;
};

// In the list's order (newest first), dates on `calendar`'s wall clock in `locale`'s short form.
std::vector<Row> rows(std::span<const tolva::Preference> preferences, const tolva::Calendar& calendar,
                      const tolva::Locale& locale);

}  // namespace sentora::PreferenceRows
