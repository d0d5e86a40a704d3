#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/URL.h"
#include "json/JSON.h"

namespace tolva {

namespace platform {
class ResourceLocator;
}

// The maker's product server: its address and the keys that verify what it sends. It comes from
// the program's resource "update-server.json", which the installation fills in; until then it
// names a placeholder host, and every feature that would talk to the server stays silent.
struct UpdateServerConfig {
    URL baseURL;
    std::string publicKey;                        // base64 of a raw Ed25519 key: database manifests
    std::optional<std::string> releasePublicKey;  // the same for release answers; none: no update check

    // The host a configuration names until it is filled in: a reserved example name.
    static constexpr std::string_view placeholderHost = "product-server.example";

    // The configuration these bytes hold; none when a required key is missing or of another type.
    static std::optional<UpdateServerConfig> decode(std::span<const std::uint8_t> bytes);
    // The resource of the application's own resources; none when it is missing or does not read.
    static std::optional<UpdateServerConfig> load(const platform::ResourceLocator& resources);

    // Filled in: its base address names a host other than the placeholder (or none at all).
    bool isConfigured() const;
    // The base address with `path` appended as path components, its own path kept in front.
    URL appending(std::string_view path) const;

    friend bool operator==(const UpdateServerConfig&, const UpdateServerConfig&) = default;
};

}  // namespace tolva
