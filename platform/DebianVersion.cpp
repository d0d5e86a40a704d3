/*
 * Splits each version into epoch, upstream and revision, then compares them in that order, so a
 * later part counts only when the earlier ones tie. Upstream and revision go through the same
 * character walk. The parts are views into the caller's text, and just the sign of a result has
 * meaning.
 */
#include "DebianVersion.h"

#include <cctype>
#include <charconv>
#include <cstdint>

namespace tolva::platform {
namespace {

struct Parts {
    std::uint64_t epoch = 0;
    std::string_view upstream;
    std::string_view revision;
};

// "1:2.0-rc-1" gives epoch 1, upstream "2.0-rc" and revision "1", because the last dash separates
// the revision. Without a colon, or with no number before it, the epoch stays 0.
Parts partsOf(std::string_view version) {
    Parts parts;
    if (const auto colon = version.find(':'); colon != std::string_view::npos) {
        std::from_chars(version.data(), version.data() + colon, parts.epoch);
        version.remove_prefix(colon + 1);
    }
    if (const auto dash = version.rfind('-'); dash != std::string_view::npos) {
        parts.revision = version.substr(dash + 1);
        version = version.substr(0, dash);
    }
    parts.upstream = version;
    return parts;
}

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A character's weight outside digits: letters first, then other symbols, with "~" below the end.
int weight(char c) {
    // The end of the text weighs the same as a digit, so "~" (-1) sorts below both and letters
    // above.
    if (c == '\0' || isDigit(c)) return 0;
    if (std::isalpha(static_cast<unsigned char>(c))) return c;
    if (c == '~') return -1;
    return static_cast<unsigned char>(c) + 256;
}

// dpkg's comparison of one part: alternating runs of non-digits (by weight) and numbers (by value).
int compareParts(std::string_view left, std::string_view right) {
    std::size_t i = 0, j = 0;
    const auto at = [](std::string_view text, std::size_t k) { return k < text.size() ? text[k] : '\0'; };
    while (i < left.size() || j < right.size()) {
        // Goes on while either side has a non-digit: for "1.0~rc1" against "1.0", "~" meets the
        // end and gives -1 - 0 = -1.
        while ((i < left.size() && !isDigit(left[i])) || (j < right.size() && !isDigit(right[j]))) {
            const int difference = weight(at(left, i)) - weight(at(right, j));
            if (difference != 0) return difference;
            ++i;
            ++j;
        }
        while (at(left, i) == '0') ++i;
        while (at(right, j) == '0') ++j;
        // Numbers are compared digit by digit, so their length cannot overflow. For "10" against
        // "9" the first difference is negative, but the left side has a digit left over and wins.
        int firstDifference = 0;
        while (isDigit(at(left, i)) && isDigit(at(right, j))) {
            if (firstDifference == 0) firstDifference = at(left, i) - at(right, j);
            ++i;
            ++j;
        }
        if (isDigit(at(left, i))) return 1;
        if (isDigit(at(right, j))) return -1;
        if (firstDifference != 0) return firstDifference;
    }
    return 0;
}

}  // namespace

int compareDebianVersions(std::string_view left, std::string_view right) {
    const auto a = partsOf(left), b = partsOf(right);
    if (a.epoch != b.epoch) return a.epoch < b.epoch ? -1 : 1;
    if (const int upstream = compareParts(a.upstream, b.upstream); upstream != 0) return upstream;
    // A missing revision equals "0", so "1.0" and "1.0-0" compare as equal.
    return compareParts(a.revision, b.revision);
}

}  // namespace tolva::platform
