/*
 * Replaces the system's secret storage with a map in memory. A failing read is reported as an
 * error and not as an absent item, so a test can check that callers tell the two apart.
 */
#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>

#include "system/SecretBackend.h"

namespace sentora {

// Items by service, account ("" for none) and store; each store can be told to refuse writes
// or to fail reads.
struct FakeSecrets final : SecretBackend {
    using Bytes = SecretBackend::Bytes;

    using Key = std::tuple<std::string, std::string, SecretStore>;
    // A query without an account and one with an empty account reach the same item.
    static Key keyOf(const SecretQuery& query) { return {query.service, query.account.value_or(""), query.store}; }

    std::expected<std::optional<Bytes>, SecretFailure> find(const SecretQuery& query) override {
        if (failingReads.contains(query.store)) return std::unexpected(SecretFailure{"locked"});
        auto found = items.find(keyOf(query));
        return found == items.end() ? std::nullopt : std::optional(found->second);
    }
    std::expected<void, SecretFailure> store(const SecretQuery& query, std::span<const std::uint8_t> data) override {
        if (refusingWrites.contains(query.store)) return std::unexpected(SecretFailure{"refused"});
        // Replaces an earlier item under the same key.
        items[keyOf(query)] = Bytes(data.begin(), data.end());
        return {};
    }
    std::expected<void, SecretFailure> remove(const SecretQuery& query) override {
        // Succeeds even when nothing was stored, and does not consult refusingWrites.
        items.erase(keyOf(query));
        return {};
    }

    // Looks under the service "svc" only and bypasses failingReads, so it shows what is stored
    // even while find fails.
    std::optional<std::string> text(SecretStore store, const std::string& account = "key") const {
        auto found = items.find({"svc", account, store});
        if (found == items.end()) return std::nullopt;
        return std::string(found->second.begin(), found->second.end());
    }

    std::map<Key, Bytes> items;
    std::set<SecretStore> refusingWrites;
    std::set<SecretStore> failingReads;
};

}  // namespace sentora
