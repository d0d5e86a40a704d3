/*
 * Derives an app's key, display name, JSON form and hash from one identity. The key comes from the
 * signing identifier and falls back on the path, while the display name starts from the path and
 * falls back on the signing identifier. Both forms of `appKey` run the same code, so their texts
 * agree.
 */
#include "identity/AppIdentity.h"

#include <algorithm>
#include <array>

#include "foundation/Hashing.h"
#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "identity/IdentityNormalizer.h"
#include "json/FieldCoding.h"

namespace tolva {

const AppIdentity AppIdentity::unknown{std::nullopt, std::nullopt, "unknown", false, false};

std::string AppIdentity::appKey() const {
    KeyBuffer buffer;
    return std::string(appKey(buffer));
}

std::string_view AppIdentity::appKey(KeyBuffer& buffer) const {
    if (!signingID) {
        buffer.spilled = "path:" + IdentityNormalizer::normalizedPath(path);
        return buffer.spilled;
    }
    const std::string_view team = teamID ? std::string_view(*teamID) : std::string_view("system");
    // Still a view into `signingID`, so nothing is allocated here.
    const std::string_view bundle = IdentityNormalizer::parentBundleKey(*signingID);
    const std::size_t length = team.size() + 1 + bundle.size();
    // Team "system" with bundle "com.example.app" needs 6 + 1 + 15 = 22 bytes. A key of exactly
    // 160 still fits, as no terminator is written.
    if (length > buffer.bytes.size()) {
        buffer.spilled.assign(team).append(":").append(bundle);
        return buffer.spilled;
    }
    char* end = std::ranges::copy(team, buffer.bytes.data()).out;
    *end++ = ':';
    std::ranges::copy(bundle, end);
    return std::string_view(buffer.bytes.data(), length);
}

std::string AppIdentity::displayName() const {
    // Folders that say where a program lives rather than what it is.
    static constexpr std::array<std::string_view, 4> genericFolders = {"versions", "bin", "libexec", "current"};

    auto pieces = text::splitDroppingEmpty(path, "/");
    // Searched from the end so that the inner of two nested bundles wins: "/A.app/B.app/C" gives
    // "B".
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        if (it->ends_with(".app")) return it->substr(0, it->size() - 4);
    }

    std::string candidate;
    if (!pieces.empty()) {
        candidate = pieces.back();
        pieces.pop_back();
    }
    while (!candidate.empty()) {
        const bool generic = unicode::startsWithNumeric(candidate) ||
                             std::ranges::find(genericFolders, candidate) != genericFolders.end();
        // "/opt/tool/versions/bin" passes over "bin" and "versions" and gives "tool". When no
        // piece is left to try, even a generic name is returned.
        if (!generic || pieces.empty()) return candidate;
        candidate = pieces.back();
        pieces.pop_back();
    }
    // Reached only when the path is empty or nothing but slashes.
    return signingID.value_or(path);
}

namespace {

constexpr auto identityFields = JSON::fields<AppIdentity>(
    JSON::field("signingID", &AppIdentity::signingID), JSON::field("teamID", &AppIdentity::teamID),
    JSON::field("path", &AppIdentity::path), JSON::field("isPlatformBinary", &AppIdentity::isPlatformBinary),
    JSON::field("signatureInvalid", &AppIdentity::signatureInvalid));

}  // namespace

}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::AppIdentity, identityFields);

// Takes in the same fields as the defaulted `==`, so equal identities hash alike; a field added to
// the hash must also be compared.
std::size_t std::hash<tolva::AppIdentity>::operator()(const tolva::AppIdentity& identity) const noexcept {
    std::size_t seed = 0;
    tolva::hashCombine(seed, identity.signingID);
    tolva::hashCombine(seed, identity.teamID);
    tolva::hashCombine(seed, identity.path);
    tolva::hashCombine(seed, identity.isPlatformBinary);
    tolva::hashCombine(seed, identity.signatureInvalid);
    return seed;
}
