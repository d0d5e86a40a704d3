#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "foundation/Hashing.h"
#include "json/JSON.h"

namespace tolva {

// The list of downloadable location databases that the maker's service publishes, trusted only
// under its Ed25519 signature.
struct UpdateManifest {
    // One downloadable database file.
    struct Resource {
        std::string month;   // "yyyy-MM" of the data
        std::string path;    // below the service's "/v1/"
        std::string sha256;  // of the compressed file, hexadecimal in either case
        std::int64_t size = 0;

        // Whether `file` has this length and hash; a wrong length is refused without hashing.
        bool verify(std::span<const std::uint8_t> file) const;

        friend bool operator==(const Resource&, const Resource&) = default;
    };

    enum class Failure {
        badSignature,  // the key is unusable or the signature does not verify
        malformed,     // the signed bytes are not a manifest
    };

    std::int64_t version = 0;
    std::optional<std::string> published;
    std::map<std::string, Resource> resources;  // "geo-city", "geo-asn", …

    // The manifest in `manifest`, once `signature` (64 bytes) verifies over those exact bytes
    // with `publicKey` (32 raw bytes); an unsigned manifest is never parsed.
    static std::expected<UpdateManifest, Failure> decode(std::span<const std::uint8_t> manifest,
                                                         std::span<const std::uint8_t> signature,
                                                         std::span<const std::uint8_t> publicKey);

    friend bool operator==(const UpdateManifest&, const UpdateManifest&) = default;
};

TOLVA_JSON_DECLARE_CODING(UpdateManifest::Resource);
TOLVA_JSON_DECLARE_CODING(UpdateManifest);

}  // namespace tolva

template <>
struct std::hash<tolva::UpdateManifest::Resource> {
    std::size_t operator()(const tolva::UpdateManifest::Resource& resource) const noexcept {
        std::size_t seed = 0;
        tolva::hashCombine(seed, resource.month);
        tolva::hashCombine(seed, resource.path);
        tolva::hashCombine(seed, resource.sha256);
        tolva::hashCombine(seed, resource.size);
        return seed;
    }
};
