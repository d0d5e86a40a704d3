#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/RawValue.h"

namespace tolva {

// A dotted version number such as 2.1.0 or 2.1.0.7: three or four parts, each 0 or more.
struct AppVersion {
    // Which part a newer version changes.
    enum class Kind { major, minor, fix };

    std::vector<std::int64_t> parts;

    // One to four dot-separated decimal numbers (an optional "+" allowed, nothing negative),
    // padded with zeros to three parts; nothing for any other text.
    static std::optional<AppVersion> parse(std::string_view text);

    // The first three parts joined by "."; a fourth part is not shown.
    std::string description() const;

    // The kind of change from `current` to `newer`; nothing unless `newer` is greater.
    static std::optional<Kind> changeKind(const AppVersion& current, const AppVersion& newer);

    // Part by part from the first; a version that runs out first while equal so far is smaller,
    // so 1.2.3 < 1.2.3.0.
    friend std::strong_ordering operator<=>(const AppVersion&, const AppVersion&) = default;
    friend bool operator==(const AppVersion&, const AppVersion&) = default;
};

template <>
inline constexpr auto enumCases<AppVersion::Kind> = std::to_array<EnumCase<AppVersion::Kind>>({
    {AppVersion::Kind::major, "major"},
    {AppVersion::Kind::minor, "minor"},
    {AppVersion::Kind::fix, "fix"},
});

}  // namespace tolva

template <>
struct std::hash<tolva::AppVersion> {
    std::size_t operator()(const tolva::AppVersion& version) const noexcept;
};
