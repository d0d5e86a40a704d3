#pragma once

#include <string>

#include "geo/GeoDatabaseInstall.h"
#include "geo/UpdateManifest.h"
#include "updates/UpdateClient.h"

namespace sentora {

// Why a check for newer location databases ended early: what the user is told, and the detail
// that only the log gets.
struct GeoUpdateFailure {
    enum class Kind {
        badSignature,     // the manifest is not the maker's
        damaged,          // a download of the wrong size or digest, or one that does not unpack
        invalidDatabase,  // a database that fails its proof, or nowhere to put it
        unreachable,      // no answer from the server
        other,            // an unreadable manifest, an HTTP error status, a file-system failure
    };
    Kind kind = Kind::other;
    std::string description;

    static GeoUpdateFailure of(const tolva::UpdateClient::Failure& failure);
    static GeoUpdateFailure of(tolva::UpdateManifest::Failure failure);
    static GeoUpdateFailure of(const tolva::GeoDatabaseInstall::Failure& failure);
    static GeoUpdateFailure checksum(const std::string& path);
    static GeoUpdateFailure noSupportFolder();

    // The localised sentence shown with a failed check.
    std::string message() const;
};

}  // namespace sentora
