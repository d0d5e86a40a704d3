#include "system/KeychainStore.h"

#include <spdlog/spdlog.h>

#include <QSettings>

#include "Log.h"

namespace sentora {
namespace {

std::shared_ptr<spdlog::logger> log() { return tolva::platform::logger("keychain"); }

// How the log names an account: "-" when there is none.
std::string shown(const std::optional<std::string>& account) { return account.value_or("-"); }

}  // namespace

KeychainStore::KeychainStore(SecretBackend& backend, QSettings& defaults) : backend_(backend), defaults_(defaults) {}

SecretQuery KeychainStore::query(std::string service, std::optional<std::string> account, bool loginKeychain) {
    return {std::move(service), std::move(account), loginKeychain ? SecretStore::login : SecretStore::dataProtection};
}

std::string KeychainStore::migrationKey(const std::string& service) { return "keychainMigrated." + service; }

std::expected<void, SecretFailure> KeychainStore::write(const std::string& service,
                                                        const std::optional<std::string>& account,
                                                        std::span<const std::uint8_t> data) {
    const auto preferred = query(service, account, false);
    const auto login = query(service, account, true);
    // The new item replaces the old one in place: a refused write leaves the old copy readable.
    auto stored = backend_.store(preferred, data);
    if (stored) {
        (void)backend_.remove(login);
        return {};
    }
    log()->error("data-protection write {}/{}: {}; using the login keychain", service, shown(account),
                 stored.error().message);
    stored = backend_.store(login, data);
    if (!stored) {
        log()->error("login keychain write {}/{}: {}", service, shown(account), stored.error().message);
        return stored;
    }
    // The preferred store is read first: an older copy left there would hide the new one.
    (void)backend_.remove(preferred);
    return {};
}

std::expected<std::optional<KeychainStore::Bytes>, SecretFailure> KeychainStore::readRaw(
    const std::string& service, const std::optional<std::string>& account, bool loginKeychain) {
    return backend_.find(query(service, account, loginKeychain));
}

std::optional<KeychainStore::Bytes> KeychainStore::read(const std::string& service,
                                                        const std::optional<std::string>& account) {
    auto preferred = readRaw(service, account, false);
    if (preferred && *preferred) return std::move(**preferred);
    // Not found is the normal case before a migration; only a real failure is worth a line.
    if (!preferred) {
        log()->error("data-protection read {}/{}: {}", service, shown(account), preferred.error().message);
    }
    auto login = readRaw(service, account, true);
    if (!login) return std::nullopt;
    return std::move(*login);
}

void KeychainStore::remove(const std::string& service, const std::optional<std::string>& account) {
    (void)backend_.remove(query(service, account, false));
    (void)backend_.remove(query(service, account, true));
}

void KeychainStore::migrate(const std::string& service, std::span<const std::optional<std::string>> accounts) {
    const auto key = QString::fromStdString(migrationKey(service));
    if (defaults_.value(key, false).toBool()) return;
    for (const auto& account : accounts) {
        auto old = readRaw(service, account, true);
        if (!old || !*old) continue;
        const auto preferred = query(service, account, false);
        auto present = backend_.find(preferred);
        if (!present || !*present) {
            // A refused move keeps the login copy, where read() still finds it.
            if (!backend_.store(preferred, **old)) continue;
        }
        (void)backend_.remove(query(service, account, true));
    }
    defaults_.setValue(key, true);
}

}  // namespace sentora
