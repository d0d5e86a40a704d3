/*
 * Checks one Ed25519 signature with libcrypto's one-shot EVP interface: sizes first, then the raw
 * key is wrapped, and any failure on the way gives false.
 */
#include "foundation/Ed25519.h"

#include <openssl/evp.h>

#include <memory>

namespace tolva::Ed25519 {

bool verify(std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature,
            std::span<const std::uint8_t> publicKey) {
    if (publicKey.size() != publicKeySize || signature.size() != signatureSize) return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()), EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!key || !context) return false;
    // The digest argument stays null because Ed25519 does its own hashing.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // Only 1 means a match; an error may be negative, which a plain truth test would accept.
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

}  // namespace tolva::Ed25519
