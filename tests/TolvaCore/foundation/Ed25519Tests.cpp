/*
 * Checks Ed25519::verify against published signatures, then against the same inputs with one thing
 * changed at a time. Each vector is kept as hex text and turned into bytes before use. The
 * arguments go in the order message, signature, key.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/Ed25519.h"

namespace tolva {
namespace {

// Reads two digits per byte, so "af82" gives 0xAF, 0x82. Empty text gives no bytes, which the
// first vector's message needs; a single digit left at the end is dropped without an error.
std::vector<std::uint8_t> hex(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

struct Vector {
    const char* publicKey;
    const char* message;
    const char* signature;
};

// RFC 8032, section 7.1, tests 1 to 3.
const Vector rfc8032[] = {
    {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24"
     "655141438e7a100b"},
    {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aee"
     "b00d291612bb0c00"},
    {"fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28d"
     "c027beceea1ec40a"},
};

TEST(Ed25519, VerifiesTheRFC8032VectorsAndNothingChanged) {
    for (const auto& v : rfc8032) {
        const auto key = hex(v.publicKey);
        const auto message = hex(v.message);
        const auto signature = hex(v.signature);
        EXPECT_TRUE(Ed25519::verify(message, signature, key)) << v.message;

        // Flips one bit in a copy, so the untouched signature stays usable for the checks below.
        auto changedSignature = signature;
        changedSignature[10] ^= 0x01;
        EXPECT_FALSE(Ed25519::verify(message, changedSignature, key)) << v.message;
        // An added zero byte must count as part of the message, even when the message was empty.
        auto longerMessage = message;
        longerMessage.push_back(0);
        EXPECT_FALSE(Ed25519::verify(longerMessage, signature, key)) << v.message;
        // A signature has 64 bytes and a key 32; input one byte short must give false instead of a
        // read past its end.
        EXPECT_FALSE(Ed25519::verify(message, std::span(signature).first(63), key)) << v.message;
        EXPECT_FALSE(Ed25519::verify(message, signature, std::span(key).first(31))) << v.message;
    }
    // A signature of one vector under another vector's key.
    EXPECT_FALSE(Ed25519::verify(hex(rfc8032[1].message), hex(rfc8032[1].signature), hex(rfc8032[2].publicKey)));
}

}  // namespace
}  // namespace tolva
