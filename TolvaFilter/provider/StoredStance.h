#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "json/JSON.h"

namespace tolva {

struct FilterSettings;

// The part of the filter settings that must survive a database that cannot be read: whether
// the filter enforces, its default action and the kill switch. It lives in a small file of its
// own beside the database, rewritten whole with every settings change, so that such a start
// keeps the user's stance instead of allowing everything.
struct StoredStance {
    static constexpr std::string_view fileName = "stance.json";
    static constexpr std::size_t maximumSize = 4096;

    bool enforcing = true;
    bool defaultAllow = true;
    bool killSwitch = false;

    static StoredStance of(const FilterSettings& settings);
    // Puts the stance into `settings`; the rest of them stays.
    void applyTo(FilterSettings& settings) const;

    // The stance in `file`, or nothing when it is missing, is no plain file (the folder is the
    // product group's to write: a link or a FIFO there is not read) or does not decode.
    static std::optional<StoredStance> read(const std::filesystem::path& file);
    std::expected<void, std::error_code> write(const std::filesystem::path& file, mode_t mode) const;

    friend bool operator==(const StoredStance&, const StoredStance&) = default;
};

TOLVA_JSON_DECLARE_CODING(StoredStance);

}  // namespace tolva
