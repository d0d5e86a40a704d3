/*
 * Checks the keychain against a Secret Service on a private keyring, and then with no service to
 * reach. The first test uses secret-tool as an independent second party: what one side writes the
 * other must find under the same attributes, before and after a migration. The second points the
 * session bus at a socket that does not exist and expects a clear failure with no secret left on
 * disk.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSettings>
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/PipedProcess.h"
#include "support/PrivateKeyring.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"
#include "system/KeychainStore.h"
#include "system/SecretServiceBackend.h"

namespace sentora {
namespace {

using tolva::testing::PipedProcess;

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(SecretServiceKeychain, ItemsPassBothWaysBetweenTheApplicationAndSecretTool) {
    PrivateKeyring keyring;
    // A machine that cannot run the keyring skips the test with the reason instead of failing it.
    if (auto reason = keyring.start()) GTEST_SKIP() << *reason;
    QSettings defaults(QString::fromStdString((keyring.folder() / "defaults.ini").string()), QSettings::IniFormat);
    SecretServiceBackend backend;
    KeychainStore keychain(backend, defaults);

    // Written here, read by secret-tool under the attributes the application uses.
    ASSERT_TRUE(keychain.write("com.brenmoor.tolva.safebrowsing", "user", bytes("AIza-first")));
    EXPECT_EQ(keyring.secretTool({"lookup", "service", "com.brenmoor.tolva.safebrowsing", "account", "user", "store",
                                  "data-protection"}),
              std::make_pair(0, std::string("AIza-first")));
    // Written again: one item, with the new value.
    ASSERT_TRUE(keychain.write("com.brenmoor.tolva.safebrowsing", "user", bytes("AIza-second")));
    // Searches by service alone and asks for all matches, so a second item left by the rewrite
    // would show up here; a lookup would not reveal it.
    const auto [searched, found] =
        keyring.secretTool({"search", "--all", "service", "com.brenmoor.tolva.safebrowsing"});
    EXPECT_EQ(searched, 0);
    EXPECT_EQ(found.find("AIza-first"), std::string::npos) << found;
    EXPECT_NE(found.find("secret = AIza-second"), std::string::npos) << found;

    // Written by secret-tool into the login store (as an older release left it), read here,
    // then moved by the migration.
    EXPECT_EQ(keyring
                  .secretTool({"store", "--label=old key", "service", "com.brenmoor.tolva.legacy", "store", "login"},
                              "legacy-key")
                  .first,
              0);
    // Nothing is in the preferred store yet, so this value comes from the fallback to login.
    EXPECT_EQ(keychain.read("com.brenmoor.tolva.legacy", std::nullopt), bytes("legacy-key"));
    const std::vector<std::optional<std::string>> accounts = {std::nullopt};
    keychain.migrate("com.brenmoor.tolva.legacy", accounts);
    // Only the output is compared: a lookup without a match prints nothing.
    EXPECT_EQ(keyring.secretTool({"lookup", "service", "com.brenmoor.tolva.legacy", "store", "login"}).second, "");
    EXPECT_EQ(keyring.secretTool({"lookup", "service", "com.brenmoor.tolva.legacy", "store", "data-protection"}),
              std::make_pair(0, std::string("legacy-key")));

    keychain.remove("com.brenmoor.tolva.safebrowsing", "user");
    EXPECT_EQ(keychain.read("com.brenmoor.tolva.safebrowsing", "user"), std::nullopt);
}

// A write must not pretend to succeed when there is nowhere to keep the secret, and the reason has
// to reach the caller in the error message.
TEST(SecretServiceKeychain, WithoutASecretServiceAWriteFailsAndSaysSo) {
    tolva::testing::TemporaryFolder folder;
    const std::string nowhere = "unix:path=" + (folder / "no-bus").string();
    // Set before the backend is built, so that it cannot find the real session bus. The address is
    // a named string because c_str() must stay valid after this statement.
    tolva::testing::ScopedEnvironment environment({{"DBUS_SESSION_BUS_ADDRESS", nowhere.c_str()}});
    QSettings defaults(QString::fromStdString((folder / "defaults.ini").string()), QSettings::IniFormat);
    SecretServiceBackend backend;
    KeychainStore keychain(backend, defaults);
    const auto written = keychain.write("svc", "user", bytes("secret"));
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().message.find("No Secret Service is running"), std::string::npos)
        << written.error().message;
    // For a reader, no service looks the same as no item.
    EXPECT_EQ(keychain.read("svc", "user"), std::nullopt);
    // Nothing fell back to a file of its own.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
        // The settings file may or may not have been written; any other file name fails the test.
        EXPECT_EQ(entry.path().filename(), "defaults.ini");
    }
}

}  // namespace
}  // namespace sentora
