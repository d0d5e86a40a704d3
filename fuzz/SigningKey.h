#pragma once

#include <openssl/evp.h>

#include <array>
#include <memory>
#include <span>
#include <vector>

namespace tolva::fuzz {

// A fixed key of the harness's own stands in for the maker's: each input is signed with it, so
// the parser behind the signature check sees every input.
class SigningKey {
public:
    using Bytes = std::vector<std::uint8_t>;

    SigningKey() {
        const std::array<std::uint8_t, 32> seed{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                                17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
        key_.reset(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()));
        std::size_t length = 32;
        publicKey_.resize(length);
        EVP_PKEY_get_raw_public_key(key_.get(), publicKey_.data(), &length);
    }

    // Made once, before the fork server starts (call it from LLVMFuzzerInitialize).
    static const SigningKey& shared() {
        static const SigningKey key;
        return key;
    }

    const Bytes& publicKey() const { return publicKey_; }

    Bytes sign(std::span<const std::uint8_t> message) const {
        const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        Bytes signature(64);
        std::size_t length = signature.size();
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get());
        EVP_DigestSign(context.get(), signature.data(), &length, message.data(), message.size());
        return signature;
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_{nullptr, EVP_PKEY_free};
    Bytes publicKey_;
};

}  // namespace tolva::fuzz
