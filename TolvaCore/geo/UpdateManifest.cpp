#include "geo/UpdateManifest.h"

#include <openssl/evp.h>

#include <memory>

#include "foundation/SHA256.h"
#include "foundation/Text.h"
#include "json/FieldCoding.h"

namespace tolva {
namespace {

constexpr std::size_t publicKeySize = 32;

using Resource = UpdateManifest::Resource;

bool signatureVerifies(std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature,
                       std::span<const std::uint8_t> publicKey) {
    if (publicKey.size() != publicKeySize) return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()), EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!key || !context) return false;
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

constexpr auto resourceFields =
    JSON::fields<Resource>(JSON::field("month", &Resource::month), JSON::field("path", &Resource::path),
                           JSON::field("sha256", &Resource::sha256), JSON::field("size", &Resource::size));
constexpr auto manifestFields = JSON::fields<UpdateManifest>(JSON::field("version", &UpdateManifest::version),
                                                             JSON::field("published", &UpdateManifest::published),
                                                             JSON::field("resources", &UpdateManifest::resources));

}  // namespace

bool UpdateManifest::Resource::verify(std::span<const std::uint8_t> file) const {
    if (size < 0 || file.size() != static_cast<std::uint64_t>(size)) return false;
    const std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
    return SHA256::hexDigest(bytes) == text::lowercasedASCII(sha256);
}

std::expected<UpdateManifest, UpdateManifest::Failure> UpdateManifest::decode(std::span<const std::uint8_t> manifest,
                                                                              std::span<const std::uint8_t> signature,
                                                                              std::span<const std::uint8_t> publicKey) {
    if (!signatureVerifies(manifest, signature, publicKey)) return std::unexpected(Failure::badSignature);
    auto decoded = JSON::decode<UpdateManifest>(manifest);
    if (!decoded) return std::unexpected(Failure::malformed);
    return std::move(*decoded);
}

}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::UpdateManifest::Resource, resourceFields);
TOLVA_JSON_DEFINE_CODING(tolva::UpdateManifest, manifestFields);
