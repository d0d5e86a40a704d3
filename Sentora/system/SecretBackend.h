#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sentora {

// The two stores a secret can live in. They are one place on this system (the Secret Service),
// told apart by an attribute, so that an item moves from the older store to the preferred one
// as it did where each was a keychain of its own.
enum class SecretStore { dataProtection, login };

// Names one item: the caller's service, its account (none matches any account) and the store.
struct SecretQuery {
    std::string service;
    std::optional<std::string> account;
    SecretStore store = SecretStore::dataProtection;

    friend bool operator==(const SecretQuery&, const SecretQuery&) = default;
};

struct SecretFailure {
    std::string message;

    friend bool operator==(const SecretFailure&, const SecretFailure&) = default;
};

// Where the application's secrets are kept. Calls are synchronous and may come from any thread.
class SecretBackend {
public:
    using Bytes = std::vector<std::uint8_t>;

    virtual ~SecretBackend() = default;

    // The item's bytes, none when no item matches, or why it could not be read.
    virtual std::expected<std::optional<Bytes>, SecretFailure> find(const SecretQuery& query) = 0;
    // Stores the bytes in place of any item with the same attributes.
    virtual std::expected<void, SecretFailure> store(const SecretQuery& query, std::span<const std::uint8_t> data) = 0;
    // Removes every matching item; none matching is no failure.
    virtual std::expected<void, SecretFailure> remove(const SecretQuery& query) = 0;
};

}  // namespace sentora
