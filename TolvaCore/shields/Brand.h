#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tolva {

// A company as connections show it: a name, a colour and a two-letter badge.
struct Brand {
    std::string name;
    // The company's main web domain; empty for a brand made up from a network owner's name.
    std::string domain;
    // 0xRRGGBB.
    std::uint32_t color = 0;

    // The badge: the first letters of the first two words (runs of letters and digits), or the
    // first two characters of a one-word name, upper-cased ("Deutsche Telekom" gives "DT",
    // "GitHub" gives "GI").
    std::string initials() const;

    friend bool operator==(const Brand&, const Brand&) = default;
};

}  // namespace tolva

template <>
struct std::hash<tolva::Brand> {
    std::size_t operator()(const tolva::Brand& brand) const noexcept;
};
