#include "foundation/SHA256.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace tolva {

SHA256::Digest SHA256::digest(std::span<const std::uint8_t> bytes) {
    Digest result{};
    unsigned int length = 0;
    // Only an allocation failure inside libcrypto makes this fail; there is no sane digest to give.
    if (EVP_Digest(bytes.data(), bytes.size(), result.data(), &length, EVP_sha256(), nullptr) != 1) std::abort();
    return result;
}

SHA256::Digest SHA256::digest(std::string_view text) {
    return digest(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string SHA256::hexDigest(std::string_view text) {
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(64);
    for (const std::uint8_t byte : digest(text)) {
        hex.push_back(hexDigits[byte >> 4]);
        hex.push_back(hexDigits[byte & 0x0F]);
    }
    return hex;
}

}  // namespace tolva
