/*
 * Signs each input with the shared key and verifies it as a release, so the parsing behind the
 * signature check runs on arbitrary bytes. A release that is accepted must pass the version and
 * URL checks, and the same payload must be refused once its signature is altered.
 */
#include <algorithm>

#include "FuzzTarget.h"
#include "SigningKey.h"
#include "updates/SignedRelease.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)tolva::fuzz::SigningKey::shared();
    return 0;
}

// The update service's release record as the maker would sign it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    const auto& key = fuzz::SigningKey::shared();
    const auto payload = fuzz::bytes(data, size);
    auto signature = key.sign(payload);
    if (const auto release = SignedRelease::verify(payload, signature, key.publicKey())) {
        const auto shown = AppVersion::parse(release->version.description());
        fuzz::require(shown && std::equal(shown->parts.begin(), shown->parts.end(), release->version.parts.begin()),
                      "a release's version reads back from its text");
        fuzz::require(release->url.string().starts_with("https://") && release->url.host(),
                      "a release is fetched over https from a host");
    }
    // The input's size picks the byte to change: with a 64-byte signature, size 70 flips the
    // lowest bit of byte 6.
    signature[size % signature.size()] ^= 1;
    fuzz::require(!SignedRelease::verify(payload, signature, key.publicKey()), "a changed signature fails");
    return 0;
}
