#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "foundation/Date.h"
#include "foundation/RawValue.h"
#include "updates/AppRelease.h"

// The rules of the update check: when an automatic check is due, whether a verified release is
// an update for the running copy, and whether a download is the file the release names.
namespace tolva::UpdateCheck {

enum class Mode { automatic, manual };

// Either a release to install with the kind of change it brings, or nothing newer.
class Outcome {
public:
    struct Available {
        AppRelease release;
        AppVersion::Kind kind = AppVersion::Kind::fix;
        friend bool operator==(const Available&, const Available&) = default;
    };
    struct UpToDate {
        friend bool operator==(const UpToDate&, const UpToDate&) = default;
    };
    using Case = std::variant<Available, UpToDate>;

    static Outcome available(AppRelease release, AppVersion::Kind kind) {
        return Outcome(Available{std::move(release), kind});
    }
    static Outcome upToDate() { return Outcome(UpToDate{}); }

    // The release and kind when there is an update; nothing when up to date.
    const Available* update() const { return std::get_if<Available>(&value_); }
    const Case& value() const { return value_; }

    friend bool operator==(const Outcome&, const Outcome&) = default;

private:
    explicit Outcome(Case value) : value_(std::move(value)) {}
    Case value_;
};

// A newer version, or the same version with a newer build (a `fix`), is available.
Outcome outcome(const AppRelease& release, const AppVersion& currentVersion, std::int64_t currentBuild);

// Never in manual mode; in automatic mode when there was no check yet or a whole day
// (86,400 seconds) has passed since the last.
bool isDue(Mode mode, std::optional<Date> lastCheck, Date now);

// Whether the SHA-256 of `data`, in lower-case hexadecimal, is exactly `expectedDigest`.
bool verifyDownload(std::span<const std::uint8_t> data, std::string_view expectedDigest);

}  // namespace tolva::UpdateCheck

namespace tolva {

template <>
inline constexpr auto enumCases<UpdateCheck::Mode> = std::to_array<EnumCase<UpdateCheck::Mode>>({
    {UpdateCheck::Mode::automatic, "automatic"},
    {UpdateCheck::Mode::manual, "manual"},
});

}  // namespace tolva
