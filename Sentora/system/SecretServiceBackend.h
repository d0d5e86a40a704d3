#pragma once

#include "system/SecretBackend.h"

namespace sentora {

// The desktop's Secret Service (GNOME Keyring, KWallet and others) over D-Bus, through libsecret.
// Items sit in the default collection under the attributes "service", "account" (left out when
// there is none) and "store"; items that other programs wrote with the same attributes are found
// too. Without a Secret Service every call fails with a sentence that says so.
class SecretServiceBackend final : public SecretBackend {
public:
    // The attribute values that name the two stores.
    static constexpr auto dataProtectionStore = "data-protection";
    static constexpr auto loginStore = "login";

    // SecretBackend
    std::expected<std::optional<Bytes>, SecretFailure> find(const SecretQuery& query) override;
    std::expected<void, SecretFailure> store(const SecretQuery& query, std::span<const std::uint8_t> data) override;
    std::expected<void, SecretFailure> remove(const SecretQuery& query) override;
};

}  // namespace sentora
