/*
 * Decides whether a capturing process and an app from network traffic are the same, by trying
 * team, bundle folder, identifiers and program file in turn. One passing test is enough, and a
 * missing value only fails its own test. The list form applies this to each identity and keeps one
 * per app key.
 */
#include "capture/CaptureMatcher.h"

#include <algorithm>
#include <unordered_set>

#include "CodeSigning.h"

namespace tolva::CaptureMatcher {
namespace {

bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

// `longer` is `shorter` followed by "." and anything.
bool extendsByDot(std::string_view longer, std::string_view shorter) {
    // The size test comes first so that the index is in range. "com.a.b" extends "com.a", but
    // "com.ab" does not.
    return longer.size() > shorter.size() && longer.starts_with(shorter) && longer[shorter.size()] == '.';
}

// A publisher's team (every Flatpak app's, every snap's) says nothing about which app it is.
bool sameTeam(const CaptureUser& user, const AppIdentity& identity) {
    // Only the user's team is tested for being empty; equality then rules out an empty one on the
    // other side.
    if (!present(user.teamID) || !identity.teamID || *user.teamID != *identity.teamID) return false;
    return std::ranges::find(platform::PublisherTeam::all, *user.teamID) == std::end(platform::PublisherTeam::all);
}

// Programs outside any bundle are the same app when they are the same program file.
bool sameProgram(const CaptureUser& user, const AppIdentity& identity) {
    // A program inside a bundle is left to the bundle test.
    return present(user.path) && *user.path == identity.path && !appBundlePath(identity.path);
}

bool sameBundle(const CaptureUser& user, const AppIdentity& identity) {
    if (!user.path) return false;
    const auto userBundle = appBundlePath(*user.path);
    const auto identityBundle = appBundlePath(identity.path);
    return userBundle && identityBundle && *userBundle == *identityBundle;
}

bool sameBundleID(const CaptureUser& user, const AppIdentity& identity) {
    if (!present(user.bundleID) || !present(identity.signingID)) return false;
    const std::string_view bundleID = *user.bundleID;
    const std::string_view signingID = *identity.signingID;
    return bundleID == signingID || extendsByDot(bundleID, signingID) || extendsByDot(signingID, bundleID);
}

}  // namespace

std::optional<std::string> appBundlePath(std::string_view path) {
    constexpr std::string_view inside = ".app/";
    if (const auto at = path.find(inside); at != std::string_view::npos) {
        // The first match is the outermost bundle, and the 1 taken off drops the slash: in
        // "/x/A.app/B.app/run" the match is at 4, so 4 + 5 - 1 = 8 characters give "/x/A.app".
        return std::string(path.substr(0, at + inside.size() - 1));
    }
    if (path.ends_with(".app")) return std::string(path);
    return std::nullopt;
}

bool isSameApp(const CaptureUser& user, const AppIdentity& identity) {
    return sameTeam(user, identity) || sameBundle(user, identity) || sameBundleID(user, identity) ||
           sameProgram(user, identity);
}

std::vector<AppIdentity> match(const CaptureUser& user, std::span<const AppIdentity> identities) {
    std::vector<AppIdentity> matched;
    std::unordered_set<std::string> keys;
    for (const auto& identity : identities) {
        // The key is recorded only after a match, so an identity that fails cannot hide a later
        // one with the same key.
        if (isSameApp(user, identity) && keys.insert(identity.appKey()).second) matched.push_back(identity);
    }
    return matched;
}

}  // namespace tolva::CaptureMatcher
