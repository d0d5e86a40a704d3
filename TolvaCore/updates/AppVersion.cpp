/*
 * Parses, prints, compares and hashes dotted version numbers. Parsing pads short versions to three
 * parts, so "2.1" and "2.1.0" become equal, while a fourth part is kept and makes the version
 * distinct even when it is 0. Printing leaves that fourth part out, so two unequal versions can
 * show the same text.
 */
#include "updates/AppVersion.h"

#include <charconv>

#include "foundation/Hashing.h"

namespace tolva {
namespace {

constexpr std::size_t maxParts = 4;
constexpr std::size_t paddedParts = 3;

// A decimal integer with an optional sign, within 64 bits; nothing for anything else.
std::optional<std::int64_t> decimal(std::string_view piece) {
    bool negative = false;
    if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) {
        negative = piece.front() == '-';
        piece.remove_prefix(1);
    }
    // The sign is already removed, so a second one, as in "+-1", is rejected here, as is an empty
    // piece.
    if (piece.empty() || piece.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // A number too large for 64 bits is reported by `from_chars` as an error and gives nothing.
    if (error != std::errc{} || end != piece.data() + piece.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

std::optional<AppVersion> AppVersion::parse(std::string_view text) {
    AppVersion version;
    std::size_t start = 0;
    while (true) {
        if (version.parts.size() == maxParts) return std::nullopt;
        const std::size_t dot = text.find('.', start);
        // Without a further dot the piece runs to the end of the text. A trailing dot, as in
        // "1.2.", leaves an empty piece, which fails.
        const auto value = decimal(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (!value || *value < 0) return std::nullopt;
        version.parts.push_back(*value);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (version.parts.size() < paddedParts) version.parts.resize(paddedParts, 0);
    return version;
}

std::string AppVersion::description() const {
    std::string text;
    for (std::size_t i = 0; i < parts.size() && i < paddedParts; ++i) {
        if (i > 0) text += '.';
        text += std::to_string(parts[i]);
    }
    return text;
}

std::optional<AppVersion::Kind> AppVersion::changeKind(const AppVersion& current, const AppVersion& newer) {
    if (!(current < newer)) return std::nullopt;
    // Parsed versions have at least three parts; a missing one reads as 0.
    const auto part = [](const AppVersion& version, std::size_t i) {
        return i < version.parts.size() ? version.parts[i] : 0;
    };
    // The first differing part decides: 1.9.0 to 2.0.0 is major, whatever the later parts do.
    if (part(current, 0) != part(newer, 0)) return Kind::major;
    if (part(current, 1) != part(newer, 1)) return Kind::minor;
    // Also covers a change in the fourth part alone, such as 2.1.0 to 2.1.0.7.
    return Kind::fix;
}

}  // namespace tolva

std::size_t std::hash<tolva::AppVersion>::operator()(const tolva::AppVersion& version) const noexcept {
    std::size_t seed = tolva::hashValues(version.parts.size());
    for (const auto part : version.parts) tolva::hashCombine(seed, part);
    return seed;
}
