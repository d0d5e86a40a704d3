/*
 * Turns signed bytes into a manifest and checks a file's bytes against one of its entries.
 * decode() passes the bytes to the JSON decoder only after Ed25519 accepts them, so a bad
 * signature is reported even when the JSON is broken too. The field tables tie JSON names to
 * members for the coding definitions at the end.
 */
#include "geo/UpdateManifest.h"

#include "foundation/Ed25519.h"
#include "foundation/SHA256.h"
#include "foundation/Text.h"
#include "json/FieldCoding.h"

namespace tolva {
namespace {

using Resource = UpdateManifest::Resource;

constexpr auto resourceFields =
    JSON::fields<Resource>(JSON::field("month", &Resource::month), JSON::field("path", &Resource::path),
                           JSON::field("sha256", &Resource::sha256), JSON::field("size", &Resource::size));
constexpr auto manifestFields = JSON::fields<UpdateManifest>(JSON::field("version", &UpdateManifest::version),
                                                             JSON::field("published", &UpdateManifest::published),
                                                             JSON::field("resources", &UpdateManifest::resources));

}  // namespace

bool UpdateManifest::Resource::verify(std::span<const std::uint8_t> file) const {
    // The sign is tested first because the cast would turn -1 into 2^64 - 1.
    if (size < 0 || file.size() != static_cast<std::uint64_t>(size)) return false;
    const std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
    // Only the manifest's side is lowered, which relies on hexDigest() giving lower case.
    return SHA256::hexDigest(bytes) == text::lowercasedASCII(sha256);
}

std::expected<UpdateManifest, UpdateManifest::Failure> UpdateManifest::decode(std::span<const std::uint8_t> manifest,
                                                                              std::span<const std::uint8_t> signature,
                                                                              std::span<const std::uint8_t> publicKey) {
    if (!Ed25519::verify(manifest, signature, publicKey)) return std::unexpected(Failure::badSignature);
    auto decoded = JSON::decode<UpdateManifest>(manifest);
    if (!decoded) return std::unexpected(Failure::malformed);
    return std::move(*decoded);
}

}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::UpdateManifest::Resource, resourceFields);
TOLVA_JSON_DEFINE_CODING(tolva::UpdateManifest, manifestFields);
