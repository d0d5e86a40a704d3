#include <openssl/evp.h>

#include <array>
#include <memory>
#include <vector>

#include "FuzzTarget.h"
#include "geo/UpdateManifest.h"
#include "json/JSON.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A fixed key of the harness's own stands in for the maker's: each input is signed with it, so
// the parser behind the signature check sees every input.
struct Signer {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, EVP_PKEY_free};
    Bytes publicKey;

    Signer() {
        const std::array<std::uint8_t, 32> seed{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                                17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
        key.reset(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()));
        std::size_t length = 32;
        publicKey.resize(length);
        EVP_PKEY_get_raw_public_key(key.get(), publicKey.data(), &length);
    }

    Bytes sign(std::span<const std::uint8_t> message) const {
        const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        Bytes signature(64);
        std::size_t length = signature.size();
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get());
        EVP_DigestSign(context.get(), signature.data(), &length, message.data(), message.size());
        return signature;
    }
};

const Signer& signer() {
    static const Signer shared;
    return shared;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)signer();
    return 0;
}

// A manifest as the maker's service would sign it: the signed bytes are outside input all the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    const auto manifest = fuzz::bytes(data, size);
    Bytes signature = signer().sign(manifest);
    const auto decoded = UpdateManifest::decode(manifest, signature, signer().publicKey);
    fuzz::require(decoded || decoded.error() == UpdateManifest::Failure::malformed, "a signed manifest verifies");
    if (decoded) {
        const auto again = JSON::decode<UpdateManifest>(JSON::encode(*decoded));
        fuzz::require(again == *decoded, "a decoded manifest encodes and reads back");
    }
    signature[size % signature.size()] ^= 1;
    const auto forged = UpdateManifest::decode(manifest, signature, signer().publicKey);
    fuzz::require(!forged && forged.error() == UpdateManifest::Failure::badSignature, "a changed signature fails");
    return 0;
}
