#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Ed25519 signature checks through libcrypto, for everything the maker signs (release records,
// location-database manifests).
namespace tolva::Ed25519 {

inline constexpr std::size_t publicKeySize = 32;
inline constexpr std::size_t signatureSize = 64;

// Whether `signature` is `publicKey`'s signature over exactly `message`. A key that is not 32 raw
// bytes, or a signature of the wrong length, never verifies.
bool verify(std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature,
            std::span<const std::uint8_t> publicKey);

}  // namespace tolva::Ed25519
