/*
 * Signs each input with the shared key and decodes it as a manifest, which may fail only as
 * malformed. A decoded manifest must survive a JSON round trip, and the same bytes must be refused
 * once the signature is altered.
 */
#include "FuzzTarget.h"
#include "SigningKey.h"
#include "geo/UpdateManifest.h"
#include "json/JSON.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)tolva::fuzz::SigningKey::shared();
    return 0;
}

// A manifest as the maker's service would sign it: the signed bytes are outside input all the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    const auto& key = fuzz::SigningKey::shared();
    const auto manifest = fuzz::bytes(data, size);
    auto signature = key.sign(manifest);
    const auto decoded = UpdateManifest::decode(manifest, signature, key.publicKey());
    fuzz::require(decoded || decoded.error() == UpdateManifest::Failure::malformed, "a signed manifest verifies");
    if (decoded) {
        const auto again = JSON::decode<UpdateManifest>(JSON::encode(*decoded));
        fuzz::require(again == *decoded, "a decoded manifest encodes and reads back");
    }
    signature[size % signature.size()] ^= 1;
    const auto forged = UpdateManifest::decode(manifest, signature, key.publicKey());
    // Even a malformed manifest must give badSignature here, so decode has to report the signature
    // before it complains of the contents.
    fuzz::require(!forged && forged.error() == UpdateManifest::Failure::badSignature, "a changed signature fails");
    return 0;
}
