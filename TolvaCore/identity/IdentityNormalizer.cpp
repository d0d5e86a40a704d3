/*
 * Reduces signing identifiers and executable paths to forms that stay the same across helpers,
 * versions and builds. `parentBundleKey` cuts a helper suffix and returns a view into its
 * argument. `normalizedPath` splits a path at slashes, replaces the components that change with
 * "*" or a shortened name, and joins the rest back unaltered.
 */
#include "identity/IdentityNormalizer.h"

#include <algorithm>
#include <optional>

#include "foundation/Text.h"
#include "foundation/UUID.h"
#include "foundation/Unicode.h"

namespace tolva::IdentityNormalizer {
namespace {

constexpr std::string_view helperLabel = ".helper";
// A build folder's hash suffix is at least this many lowercase letters.
constexpr std::size_t derivedDataHashMinimumLength = 20;

bool isAllASCIILetters(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, text::isASCIILetter);
}

// "Name-<hash>" under DerivedData gives "Name"; anything else gives nothing.
std::optional<std::string> strippedDerivedDataHash(std::string_view component) {
    // The last hyphen counts, so a project name may hold hyphens itself.
    const std::size_t hyphen = component.rfind('-');
    if (hyphen == std::string_view::npos) return std::nullopt;
    const std::string_view hash = component.substr(hyphen + 1);
    if (unicode::codePointCount(hash) < derivedDataHashMinimumLength || !unicode::isAllLowercaseLetters(hash))
        return std::nullopt;
    return std::string(component.substr(0, hyphen));
}

}  // namespace

std::string_view parentBundleKey(std::string_view signingID) {
    // A helper suffix is ".helper" at the very end, or ".helper" followed by one label of
    // letters ("com.example.Browser.helper.Renderer"). Of the places where such a suffix can
    // start, the leftmost wins, provided one of them has a character before it.
    std::optional<std::size_t> beforeLabel;
    if (const std::size_t lastDot = signingID.rfind('.');
        lastDot != std::string_view::npos && lastDot >= helperLabel.size() &&
        isAllASCIILetters(signingID.substr(lastDot + 1)) &&
        signingID.substr(lastDot - helperLabel.size(), helperLabel.size()) == helperLabel) {
        // In "com.example.Browser.helper.Renderer" the last dot is at 26, and 26 - 7 = 19 is the
        // length of "com.example.Browser".
        beforeLabel = lastDot - helperLabel.size();
    }
    std::optional<std::size_t> atEnd;
    if (signingID.ends_with(helperLabel)) atEnd = signingID.size() - helperLabel.size();

    // The identifier ".helper" has nothing before its suffix and is returned whole.
    const bool anyWithCharacterBefore = beforeLabel.value_or(0) >= 1 || atEnd.value_or(0) >= 1;
    if (!anyWithCharacterBefore) return signingID;
    // "com.a.helper.helper" matches both ways, at 5 and at 12; the smaller cut gives "com.a".
    return signingID.substr(0, std::min(beforeLabel.value_or(signingID.size()), atEnd.value_or(signingID.size())));
}

bool isPackageManagerPrefix(const std::vector<std::string>& components, std::size_t index) {
    // An absolute path has an empty first component, so joining "", "opt" and "homebrew" restores
    // the leading slash of "/opt/homebrew".
    const std::vector<std::string> head(
        components.begin(), components.begin() + static_cast<std::ptrdiff_t>(std::min(index, components.size())));
    const std::string prefix = text::joined(head, "/");
    return prefix == "/opt/homebrew" || prefix == "/usr/local" || prefix == "/home/linuxbrew/.linuxbrew" ||
           prefix.ends_with("/homebrew");
}

bool isVersionComponent(std::string_view component) {
    if (component.starts_with('v') || component.starts_with('V')) component.remove_prefix(1);
    const auto pieces = text::splitDroppingEmpty(component, "-+");
    const std::string core = pieces.empty() ? std::string() : pieces.front();
    const auto numbers = text::splitKeepingEmpty(core, '.');
    // "v1.2.3" loses its "v" and gives three numeric pieces. "12" gives only one, so a bare number
    // is not a version.
    return numbers.size() >= 2 && std::ranges::all_of(numbers, unicode::isAllNumeric);
}

bool isUUIDString(std::string_view component) { return component.size() == 36 && UUID::parse(component).has_value(); }

std::string normalizedPath(std::string_view path) {
    auto components = text::splitKeepingEmpty(path, '/');
    const std::size_t n = components.size();
    // Looked for in the whole path, so a UUID is replaced even when it stands before
    // "CoreSimulator".
    const bool hasCoreSimulator = std::ranges::find(components, "CoreSimulator") != components.end();

    for (std::size_t i = 0; i < n; ++i) {
        // A copy, because a UUID match overwrites `components[i]` before the version test reads
        // `current`.
        const std::string current = components[i];
        if ((current == "Cellar" || current == "Caskroom") && i + 2 < n && isPackageManagerPrefix(components, i)) {
            components[i + 2] = "*";
        }
        if (current == "DerivedData" && i + 1 < n) {
            if (auto stripped = strippedDerivedDataHash(components[i + 1])) components[i + 1] = *stripped;
        }
        if (hasCoreSimulator && isUUIDString(current)) components[i] = "*";
        if (i > 0 && isVersionComponent(current) &&
            std::any_of(components.begin(), components.begin() + static_cast<std::ptrdiff_t>(i),
                        [](const std::string& c) { return text::equalsIgnoringASCIICase(c, "versions"); })) {
            components[i] = "*";
        }
    }
    return text::joined(components, "/");
}

}  // namespace tolva::IdentityNormalizer
