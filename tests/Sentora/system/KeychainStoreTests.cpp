/*
 * Runs the two-store keychain over in-memory secrets and checks what each store holds afterwards,
 * what a read returns and what was logged. A case seeds the fake stores directly, chooses which of
 * them refuse writes or fail reads, and then calls write, read or migrate. The preferred store
 * comes first throughout: a value that lands there leaves no login copy behind, and login serves
 * as the fallback. Migration also sets a flag for each service in the settings, which turns a
 * second run for that service into a no-op.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <map>
#include <set>

#include "support/FakeSecrets.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"
#include "system/KeychainStore.h"

namespace sentora {
namespace {

using Bytes = SecretBackend::Bytes;

Bytes bytes(std::string_view text) { return {text.begin(), text.end()}; }

constexpr auto preferred = SecretStore::dataProtection;
constexpr auto login = SecretStore::login;

// Member order matters. The folder must exist before the settings file inside it, and the secrets
// and settings must exist before the store built from them. The log comes last, so it captures
// only what is logged once the store is ready.
struct Keychain {
    tolva::testing::TemporaryFolder folder;
    QSettings defaults{QString::fromStdString((folder / "defaults.ini").string()), QSettings::IniFormat};
    FakeSecrets secrets;
    KeychainStore store{secrets, defaults};
    tolva::testing::LogCapture log;

    // Goes straight into the fake's map, past refusingWrites, so a store can be seeded even when
    // it is to refuse the write under test. An empty account is the key under which the fake files
    // an item that has no account.
    void put(SecretStore where, std::string_view value, const std::string& account = "key") {
        secrets.items[{"svc", account, where}] = bytes(value);
    }
    std::vector<std::string> errors() const { return log.matching("keychain error"); }
};

// A write tries the preferred store, then login, and after a success drops the copy in the other
// store. When both refuse, nothing is deleted, so the old value survives.
TEST(KeychainStore, WritesToThePreferredStoreAndFallsBackWithoutLosingTheOldCopy) {
    struct Case {
        const char* name;
        std::optional<std::string> preferredBefore, loginBefore;
        // Only writes are refused: reads and removals in these stores still work, which is how the
        // stale copy can be dropped.
        std::set<SecretStore> refusing;
        bool succeeds;
        std::optional<std::string> preferredAfter, loginAfter;
        std::vector<std::string> errors;
    };
    // In the second case the preferred store holds "old" and refuses "new", so "new" goes to login
    // and "old" is removed. If "old" stayed, the next read would return it, because reads ask the
    // preferred store first.
    const std::vector<Case> cases = {
        {"presentInBothEndsInThePreferredOnly", "old", "older", {}, true, "new", std::nullopt, {}},
        {"refusedGoesToLoginAndDropsTheStaleCopy",
         "old",
         std::nullopt,
         {preferred},
         true,
         std::nullopt,
         "new",
         {"keychain error: data-protection write svc/key: refused; using the login keychain"}},
        {"refusedByBothKeepsWhatWasThere",
         "old",
         std::nullopt,
         {preferred, login},
         false,
         "old",
         std::nullopt,
         {"keychain error: data-protection write svc/key: refused; using the login keychain",
          "keychain error: login keychain write svc/key: refused"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Keychain keychain;
        if (test.preferredBefore) keychain.put(preferred, *test.preferredBefore);
        if (test.loginBefore) keychain.put(login, *test.loginBefore);
        keychain.secrets.refusingWrites = test.refusing;
        const auto written = keychain.store.write("svc", "key", bytes("new"));
        EXPECT_EQ(written.has_value(), test.succeeds);
        EXPECT_EQ(keychain.secrets.text(preferred), test.preferredAfter);
        EXPECT_EQ(keychain.secrets.text(login), test.loginAfter);
        // Compared in order: the preferred store's refusal is logged before the one from login.
        EXPECT_EQ(keychain.errors(), test.errors);
        // Whatever happened, a read gives the newest value that was stored.
        EXPECT_EQ(keychain.store.read("svc", "key"), bytes(test.succeeds ? "new" : "old"));
    }
}

// The dash exists only in the log text. The item itself is stored under the empty account, as the
// last check shows.
TEST(KeychainStore, AMissingAccountIsLoggedAsADash) {
    Keychain keychain;
    keychain.secrets.refusingWrites = {preferred};
    EXPECT_TRUE(keychain.store.write("svc", std::nullopt, bytes("new")));
    EXPECT_EQ(keychain.errors(), std::vector<std::string>{
                                     "keychain error: data-protection write svc/-: refused; using the login keychain"});
    EXPECT_EQ(keychain.secrets.text(login, ""), "new");
}

// An item that is absent is a normal answer and logs nothing. A store that fails to answer logs
// one error, and login is asked in its place.
TEST(KeychainStore, ReadsThePreferredStoreFirstAndLogsOnlyRealFailures) {
    struct Case {
        const char* name;
        std::optional<std::string> inPreferred, inLogin;
        bool preferredFails;
        std::optional<std::string> read;
        std::size_t errors;
    };
    // In the last case "p" is present but cannot be read, so the result is "l" with one error; in
    // the case before it the same two items give "p" and none.
    const std::vector<Case> cases = {
        {"onlyInLogin", std::nullopt, "l", false, "l", 0},
        {"inNeither", std::nullopt, std::nullopt, false, std::nullopt, 0},
        {"inBoth", "p", "l", false, "p", 0},
        {"preferredFailing", "p", "l", true, "l", 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Keychain keychain;
        if (test.inPreferred) keychain.put(preferred, *test.inPreferred);
        if (test.inLogin) keychain.put(login, *test.inLogin);
        if (test.preferredFails) keychain.secrets.failingReads = {preferred};
        const auto read = keychain.store.read("svc", "key");
        EXPECT_EQ(read, test.read ? std::optional(bytes(*test.read)) : std::nullopt);
        EXPECT_EQ(keychain.errors().size(), test.errors);
    }
}

// A login copy is deleted once the preferred store holds the item, whether it was moved just now
// or was there before. An existing preferred copy is never overwritten: "p" stays and "l" goes.
TEST(KeychainStore, MigratesEachAccountOnceAndKeepsWhatCannotMove) {
    struct Case {
        const char* name;
        std::optional<std::string> inPreferred, inLogin;
        bool preferredRefuses;
        std::optional<std::string> preferredAfter, loginAfter;
    };
    const std::vector<Case> cases = {
        {"moves", std::nullopt, "l", false, "l", std::nullopt},
        {"alreadyThereKeepsThePreferredCopy", "p", "l", false, "p", std::nullopt},
        {"refusedStaysInLogin", std::nullopt, "l", true, std::nullopt, "l"},
        {"nothingToMove", std::nullopt, std::nullopt, false, std::nullopt, std::nullopt},
    };
    const std::vector<std::optional<std::string>> accounts = {"key"};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Keychain keychain;
        if (test.inPreferred) keychain.put(preferred, *test.inPreferred);
        if (test.inLogin) keychain.put(login, *test.inLogin);
        if (test.preferredRefuses) keychain.secrets.refusingWrites = {preferred};
        keychain.store.migrate("svc", accounts);
        EXPECT_EQ(keychain.secrets.text(preferred), test.preferredAfter);
        EXPECT_EQ(keychain.secrets.text(login), test.loginAfter);
        // Set in every case, even after a refusal. That item is not tried again later, so reads
        // must go on looking in login.
        EXPECT_TRUE(keychain.defaults.value("keychainMigrated.svc").toBool());
        // The item stays readable wherever it ended up.
        EXPECT_EQ(keychain.store.read("svc", "key").has_value(), test.inPreferred || test.inLogin);
    }
}

// The first run finds nothing to move but still sets the flag, so an item put into login
// afterwards stays there.
TEST(KeychainStore, ASecondMigrationDoesNothingEvenForNewItems) {
    Keychain keychain;
    const std::vector<std::optional<std::string>> accounts = {std::nullopt};
    keychain.store.migrate("svc", accounts);
    keychain.put(login, "late", "");
    keychain.store.migrate("svc", accounts);
    EXPECT_EQ(keychain.secrets.text(login, ""), "late");
    EXPECT_EQ(keychain.secrets.text(preferred, ""), std::nullopt);
    // Another service has a flag of its own.
    keychain.put(login, "other", "");
    // Written into the map by hand because put() files everything under "svc".
    keychain.secrets.items[{"other", "", login}] = bytes("o");
    keychain.store.migrate("other", accounts);
    EXPECT_EQ(keychain.secrets.items.count({"other", "", preferred}), 1u);
}

}  // namespace
}  // namespace sentora
