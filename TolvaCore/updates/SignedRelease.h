#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "updates/AppRelease.h"

// The release record of the maker's update service: a JSON payload and an Ed25519 signature over
// its exact bytes.
namespace tolva::SignedRelease {

// The release in `payload`, once `signature` verifies with `publicKey` (32 raw bytes) over those
// bytes as received and every field passes its check: format 1 of kind "release", a version that
// parses, an https address with a host and a lower-case SHA-256 text. Nothing otherwise, with no
// reason given.
std::optional<AppRelease> verify(std::span<const std::uint8_t> payload, std::span<const std::uint8_t> signature,
                                 std::span<const std::uint8_t> publicKey);

}  // namespace tolva::SignedRelease
