/*
 * Finds, stores and removes secrets through libsecret's synchronous calls, picking items by string
 * attributes. The three operations take the same path: they first keep the process from ending
 * with its bus, build an attribute table from the query, make the call, and turn a GError into a
 * message through failureOf(). Both stores share a collection and differ only in the "store"
 * attribute.
 */
#include "system/SecretServiceBackend.h"

#include <libsecret/secret.h>

#include <memory>
#include <mutex>

#include "link/TolvaIDs.h"

namespace sentora {
namespace {

// Items are matched by their attributes alone, so that items of other programs (secret-tool
// marks its own with a generic schema) are found as well.
const SecretSchema* schema() {
    // The schema keeps only a pointer to this text, so the string has to be static as well and be
    // built before it.
    static const std::string name = std::string(tolva::TolvaIDs::logSubsystem) + ".keychain";
    static const SecretSchema described = {name.c_str(),
                                           SECRET_SCHEMA_DONT_MATCH_NAME,
                                           {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"store", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                           0,
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           nullptr};
    return &described;
}

struct TableRelease {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, TableRelease>;

// The table borrows the query's texts: it must not outlive the query.
Attributes attributesOf(const SecretQuery& query) {
    // Made without destroy functions, so releasing the table frees neither keys nor values: they
    // are literals or belong to the query. The casts are there because GLib takes non-const
    // pointers.
    Attributes table(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(table.get(), const_cast<char*>("service"), const_cast<char*>(query.service.c_str()));
    // Without an account the attribute is left out rather than set to an empty text: a lookup or
    // removal then matches items of any account.
    if (query.account) {
        g_hash_table_insert(table.get(), const_cast<char*>("account"), const_cast<char*>(query.account->c_str()));
    }
    const char* store = query.store == SecretStore::login ? SecretServiceBackend::loginStore
                                                          : SecretServiceBackend::dataProtectionStore;
    g_hash_table_insert(table.get(), const_cast<char*>("store"), const_cast<char*>(store));
    return table;
}

// A failure in words a user can act on: no session bus or no service on it means no Secret
// Service runs at all.
SecretFailure failureOf(GError* error) {
    // This function takes over the error: the text is copied before the error is freed, and the
    // caller must not touch it afterwards.
    std::string message = error->message ? error->message : "unknown error";
    // A D-Bus error whose code is not listed, such as a refused access, keeps the library's own
    // message.
    const bool absent =
        error->domain == G_IO_ERROR ||
        (error->domain == G_DBUS_ERROR &&
         (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER ||
          error->code == G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND || error->code == G_DBUS_ERROR_SPAWN_EXEC_FAILED ||
          error->code == G_DBUS_ERROR_NO_SERVER || error->code == G_DBUS_ERROR_FILE_NOT_FOUND));
    g_error_free(error);
    if (absent) {
        return {"No Secret Service is running: start your desktop's keyring (such as GNOME Keyring or KWallet) (" +
                message + ")"};
    }
    return {std::move(message)};
}

// GLib ends the whole process when its session bus goes away, unless told otherwise: a keyring
// that stops must not take the application with it.
void keepRunningWithoutTheBus() {
    static std::once_flag once;
    std::call_once(once, [] {
        // GLib hands out one shared session connection per process, so the setting also holds for
        // the one libsecret uses. The unref gives back only the reference taken here.
        if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_set_exit_on_close(bus, FALSE);
            g_object_unref(bus);
        }
    });
}

// The label is for people looking through their keyring and plays no part in matching; service
// "mail" with account "user1" gives "Sentora: mail (user1)".
std::string labelOf(const SecretQuery& query) {
    std::string label = "Sentora: " + query.service;
    if (query.account) label += " (" + *query.account + ")";
    return label;
}

}  // namespace

std::expected<std::optional<SecretBackend::Bytes>, SecretFailure> SecretServiceBackend::find(const SecretQuery& query) {
    keepRunningWithoutTheBus();
    const auto attributes = attributesOf(query);
    GError* error = nullptr;
    SecretValue* value = secret_password_lookupv_binary_sync(schema(), attributes.get(), nullptr, &error);
    // A null value stands for a failure as well as for no match, so the error has to be checked
    // first.
    if (error) return std::unexpected(failureOf(error));
    if (!value) return std::optional<Bytes>();
    gsize length = 0;
    const auto* data = reinterpret_cast<const std::uint8_t*>(secret_value_get(value, &length));
    // The bytes are copied because the value's memory goes with its last reference. The explicit
    // length keeps zero bytes inside a secret.
    Bytes bytes(data, data + length);
    secret_value_unref(value);
    return std::optional<Bytes>(std::move(bytes));
}

std::expected<void, SecretFailure> SecretServiceBackend::store(const SecretQuery& query,
                                                               std::span<const std::uint8_t> data) {
    keepRunningWithoutTheBus();
    const auto attributes = attributesOf(query);
    SecretValue* value =
        secret_value_new(reinterpret_cast<const gchar*>(data.data()), static_cast<gssize>(data.size()), "text/plain");
    GError* error = nullptr;
    secret_password_storev_binary_sync(schema(), attributes.get(), SECRET_COLLECTION_DEFAULT, labelOf(query).c_str(),
                                       value, nullptr, &error);
    // Released before the error check, so that both ways out have given the value back.
    secret_value_unref(value);
    if (error) return std::unexpected(failureOf(error));
    return {};
}

std::expected<void, SecretFailure> SecretServiceBackend::remove(const SecretQuery& query) {
    keepRunningWithoutTheBus();
    const auto attributes = attributesOf(query);
    GError* error = nullptr;
    secret_password_clearv_sync(schema(), attributes.get(), nullptr, &error);
    // The call's boolean result is also false when nothing matched; looking at the error alone
    // keeps that case a success.
    if (error) return std::unexpected(failureOf(error));
    return {};
}

}  // namespace sentora
