#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace tolva {

// Enumerations with a text value declare their cases once, in declared order:
//
//   template <> inline constexpr auto enumCases<Direction> = std::to_array<EnumCase<Direction>>({
//       {Direction::outbound, "outbound"}, ...});
//
// rawValue() gives the text of a case, fromRawValue() parses it back (exact, case-sensitive),
// allCases() lists the cases. The JSON coder writes such enumerations as their text.
template <class E>
struct EnumCase {
    E value;
    std::string_view text;
};

template <class E>
inline constexpr bool enumCases = false;  // specialise with a std::array<EnumCase<E>, N>

template <class E>
concept RawTextEnum = std::is_enum_v<E> && !std::is_same_v<std::remove_cvref_t<decltype(enumCases<E>)>, bool>;

template <RawTextEnum E>
constexpr std::string_view rawValue(E value) {
    for (const auto& c : enumCases<E>) {
        if (c.value == value) return c.text;
    }
    return {};
}

template <RawTextEnum E>
constexpr std::optional<E> fromRawValue(std::string_view text) {
    for (const auto& c : enumCases<E>) {
        if (c.text == text) return c.value;
    }
    return std::nullopt;
}

template <RawTextEnum E>
constexpr auto allCases() {
    std::array<E, enumCases<E>.size()> cases{};
    std::ranges::transform(enumCases<E>, cases.begin(), [](const EnumCase<E>& c) { return c.value; });
    return cases;
}

}  // namespace tolva
