#include "geo/UpdateManifest.h"

#include <openssl/evp.h>

#include <memory>

#include "foundation/SHA256.h"
#include "foundation/Text.h"
#include "json/JSONCoding.h"

namespace tolva {
namespace {

constexpr std::size_t publicKeySize = 32;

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

JSON::Value JSON::Coding<UpdateManifest::Resource>::encode(const UpdateManifest::Resource& resource) {
    return ObjectWriter()
        .set("month", resource.month)
        .set("path", resource.path)
        .set("sha256", resource.sha256)
        .set("size", resource.size)
        .take();
}

std::expected<UpdateManifest::Resource, JSON::Error> JSON::Coding<UpdateManifest::Resource>::decode(
    const Value& value) {
    return decoding([&] {
        const ObjectReader object(value);
        return UpdateManifest::Resource{
            .month = object.required<std::string>("month"),
            .path = object.required<std::string>("path"),
            .sha256 = object.required<std::string>("sha256"),
            .size = object.required<std::int64_t>("size"),
        };
    });
}

JSON::Value JSON::Coding<UpdateManifest>::encode(const UpdateManifest& manifest) {
    Value resources = Value::object();
    for (const auto& [name, resource] : manifest.resources) resources[name] = encodeValue(resource);
    Value object = ObjectWriter().set("version", manifest.version).setIfPresent("published", manifest.published).take();
    object["resources"] = std::move(resources);
    return object;
}

std::expected<UpdateManifest, JSON::Error> JSON::Coding<UpdateManifest>::decode(const Value& value) {
    return decoding([&] {
        const ObjectReader object(value);
        UpdateManifest manifest{
            .version = object.required<std::int64_t>("version"),
            .published = object.optional<std::string>("published"),
        };
        const Value* resources = object.find("resources");
        if (!resources || !resources->is_object()) fail("\"resources\" is not an object.");
        for (const auto& [name, resource] : resources->items())
            manifest.resources.emplace(name, decodeValue<UpdateManifest::Resource>(resource));
        return manifest;
    });
}

}  // namespace tolva

TOLVA_JSON_INSTANTIATE(tolva::UpdateManifest);
