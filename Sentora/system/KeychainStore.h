#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>

#include "system/SecretBackend.h"

class QSettings;

namespace sentora {

// Small secrets of the application (the user's own Safe Browsing key) in the Secret Service.
// Items go to the preferred store and fall back to the login store when it refuses them; reads
// try both in that order, and items move once per service from the login store to the preferred
// one. Nothing is ever kept in a plain file. Keeps no state but the per-service migration flag.
class KeychainStore {
public:
    using Bytes = SecretBackend::Bytes;

    // Both outlive the store; `defaults` keeps the migration flags.
    KeychainStore(SecretBackend& backend, QSettings& defaults);

    // The item in the login store, or in the preferred one.
    static SecretQuery query(std::string service, std::optional<std::string> account, bool loginKeychain);

    // Stores the bytes in the preferred store, else in the login store; the old copy elsewhere
    // goes only once the new one is stored. The failure is the login store's.
    std::expected<void, SecretFailure> write(const std::string& service, const std::optional<std::string>& account,
                                             std::span<const std::uint8_t> data);
    std::expected<std::optional<Bytes>, SecretFailure> readRaw(const std::string& service,
                                                               const std::optional<std::string>& account,
                                                               bool loginKeychain);
    // The preferred store's copy, else the login store's.
    std::optional<Bytes> read(const std::string& service, const std::optional<std::string>& account);
    // Removes the item from both stores.
    void remove(const std::string& service, const std::optional<std::string>& account);
    // Moves each account's item from the login store to the preferred one, once per service:
    // later calls do nothing, even for items that appeared since.
    void migrate(const std::string& service, std::span<const std::optional<std::string>> accounts);

    // The user-defaults key of a service's migration flag.
    static std::string migrationKey(const std::string& service);

private:
    SecretBackend& backend_;
    QSettings& defaults_;
};

}  // namespace sentora
