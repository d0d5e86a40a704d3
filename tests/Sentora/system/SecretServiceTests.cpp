#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSettings>
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/PipedProcess.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"
#include "system/KeychainStore.h"
#include "system/SecretServiceBackend.h"

namespace sentora {
namespace {

using tolva::testing::PipedProcess;

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

bool installed(const char* program) {
    for (const char* folder : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        if (std::filesystem::exists(std::filesystem::path(folder) / program)) return true;
    }
    return false;
}

// Polls `condition` for at most a generous ceiling.
bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A session bus of the test's own with GNOME Keyring on it, its keyring unlocked, and this
// process's environment pointing at both; everything goes when the test ends.
class PrivateKeyring {
public:
    PrivateKeyring()
        : address_("unix:path=" + (folder_ / "bus").string()),
          environment_({{"DBUS_SESSION_BUS_ADDRESS", address_.c_str()},
                        {"HOME", folder_.path().c_str()},
                        {"XDG_RUNTIME_DIR", folder_.path().c_str()},
                        {"XDG_DATA_HOME", folder_.path().c_str()},
                        {"XDG_CONFIG_HOME", folder_.path().c_str()}}) {}

    // Why it could not start, or nothing once it runs.
    std::optional<std::string> start() {
        for (const char* program : {"dbus-daemon", "gnome-keyring-daemon", "secret-tool"}) {
            if (!installed(program)) return std::string(program) + " is not installed (scripts/setup installs it)";
        }
        bus_ = std::make_unique<PipedProcess>(
            std::vector<std::string>{"/usr/bin/dbus-daemon", "--config-file=/usr/share/dbus-1/session.conf", "--nofork",
                                     "--nopidfile", "--address=" + address_});
        if (!eventually([&] { return std::filesystem::exists(folder_ / "bus"); })) return "dbus-daemon did not start";
        // A keyring unlocked with a password from standard input asks no one.
        keyring_ = std::make_unique<PipedProcess>(std::vector<std::string>{
            "/usr/bin/gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"});
        keyring_->write(bytes("unlock"));
        keyring_->closeInput();
        auto bus = QDBusConnection::connectToBus(QString::fromStdString(address_), "keyring-test");
        const bool ready = eventually([&] {
            return bus.isConnected() && bus.interface()->isServiceRegistered("org.freedesktop.secrets").value();
        });
        QDBusConnection::disconnectFromBus("keyring-test");
        if (!ready) return "gnome-keyring-daemon did not come up on a private bus";
        return std::nullopt;
    }

    // secret-tool's exit status and output.
    std::pair<int, std::string> secretTool(std::vector<std::string> arguments, std::string_view input = {}) {
        arguments.insert(arguments.begin(), "/usr/bin/secret-tool");
        PipedProcess tool(std::move(arguments));
        tool.write(bytes(input));
        tool.closeInput();
        auto output = tool.remainingOutput();
        return {tool.wait(), std::move(output)};
    }

    const tolva::testing::TemporaryFolder& folder() const { return folder_; }

private:
    tolva::testing::TemporaryFolder folder_;
    std::string address_;
    tolva::testing::ScopedEnvironment environment_;
    std::unique_ptr<PipedProcess> bus_;
    std::unique_ptr<PipedProcess> keyring_;
};

TEST(SecretServiceKeychain, ItemsPassBothWaysBetweenTheApplicationAndSecretTool) {
    PrivateKeyring keyring;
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
    EXPECT_EQ(keychain.read("com.brenmoor.tolva.legacy", std::nullopt), bytes("legacy-key"));
    const std::vector<std::optional<std::string>> accounts = {std::nullopt};
    keychain.migrate("com.brenmoor.tolva.legacy", accounts);
    EXPECT_EQ(keyring.secretTool({"lookup", "service", "com.brenmoor.tolva.legacy", "store", "login"}).second, "");
    EXPECT_EQ(keyring.secretTool({"lookup", "service", "com.brenmoor.tolva.legacy", "store", "data-protection"}),
              std::make_pair(0, std::string("legacy-key")));

    keychain.remove("com.brenmoor.tolva.safebrowsing", "user");
    EXPECT_EQ(keychain.read("com.brenmoor.tolva.safebrowsing", "user"), std::nullopt);
}

TEST(SecretServiceKeychain, WithoutASecretServiceAWriteFailsAndSaysSo) {
    tolva::testing::TemporaryFolder folder;
    const std::string nowhere = "unix:path=" + (folder / "no-bus").string();
    tolva::testing::ScopedEnvironment environment({{"DBUS_SESSION_BUS_ADDRESS", nowhere.c_str()}});
    QSettings defaults(QString::fromStdString((folder / "defaults.ini").string()), QSettings::IniFormat);
    SecretServiceBackend backend;
    KeychainStore keychain(backend, defaults);
    const auto written = keychain.write("svc", "user", bytes("secret"));
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().message.find("No Secret Service is running"), std::string::npos)
        << written.error().message;
    EXPECT_EQ(keychain.read("svc", "user"), std::nullopt);
    // Nothing fell back to a file of its own.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
        EXPECT_EQ(entry.path().filename(), "defaults.ini");
    }
}

}  // namespace
}  // namespace sentora
