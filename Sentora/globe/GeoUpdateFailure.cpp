/*
 * Reduces the failures of fetching, of reading the manifest and of installing to one pair of a
 * kind and a description. The kind alone picks the sentence in `message`, so the description never
 * reaches it. A kind without a case of its own there gets the general sentence at the end.
 */
#include "globe/GeoUpdateFailure.h"

#include <fmt/format.h>

#include "foundation/Localization.h"

namespace sentora {

GeoUpdateFailure GeoUpdateFailure::of(const tolva::UpdateClient::Failure& failure) {
    // Only a network failure counts as no answer; any other alternative becomes `other`, whose
    // sentence promises no new try.
    const bool unanswered = std::holds_alternative<tolva::UpdateClient::NetworkFailure>(failure);
    return {unanswered ? Kind::unreachable : Kind::other, tolva::describe(failure)};
}

GeoUpdateFailure GeoUpdateFailure::of(tolva::UpdateManifest::Failure failure) {
    if (failure == tolva::UpdateManifest::Failure::badSignature) {
        return {Kind::badSignature, "the manifest's signature does not verify"};
    }
    return {Kind::other, "the signed manifest does not read"};
}

GeoUpdateFailure GeoUpdateFailure::of(const tolva::GeoDatabaseInstall::Failure& failure) {
    using Reason = tolva::GeoDatabaseInstall::Failure::Reason;
    switch (failure.reason) {
        case Reason::damaged: return {Kind::damaged, failure.description};
        case Reason::invalidDatabase: return {Kind::invalidDatabase, failure.description};
        // Both reasons leave the switch for the general kind but keep the installer's description.
        case Reason::unreadable:
        case Reason::fileSystem: break;
    }
    return {Kind::other, failure.description};
}

// Shares its kind with a download the installer finds damaged, so the user reads the same sentence
// for both.
GeoUpdateFailure GeoUpdateFailure::checksum(const std::string& path) {
    return {Kind::damaged, fmt::format("{} does not match the manifest's size and digest", path)};
}

GeoUpdateFailure GeoUpdateFailure::noSupportFolder() {
    return {Kind::invalidDatabase, "there is no folder for application data"};
}

std::string GeoUpdateFailure::message() const {
    switch (kind) {
        case Kind::badSignature: return tolva::localized("The update wasn’t signed by Vigila, so it was ignored.");
        case Kind::damaged: return tolva::localized("The download was damaged; the current database stays.");
        case Kind::invalidDatabase:
            return tolva::localized("The new database didn’t pass its checks; the current one stays.");
        case Kind::unreachable:
            return tolva::localized("Couldn’t reach Vigila’s server. Vigila will try again tomorrow.");
        case Kind::other: break;
    }
    return tolva::localized("The update didn’t work; the current database stays.");
}

}  // namespace sentora
