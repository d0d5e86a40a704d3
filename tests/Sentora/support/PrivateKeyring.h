/*
 * Runs a throwaway secret service and points this process at it through environment variables.
 * Construction only picks the bus address and sets the environment; start() launches the bus, then
 * the keyring, and waits for each to be usable. Call start() and check that it returns nothing
 * before using secretTool or other clients of the keyring.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/PipedProcess.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace sentora {

// Copies the characters with no terminating zero, so "unlock" becomes six bytes.
inline std::vector<std::uint8_t> keyringBytes(std::string_view text) { return {text.begin(), text.end()}; }

// A session bus of the test's own with GNOME Keyring on it, its keyring unlocked, and this
// process's environment pointing at both; everything goes when the test ends.
class PrivateKeyring {
public:
    // The address is built from folder_ and then used by environment_, which relies on the order
    // the members are declared in. The home and XDG variables lead programs that follow them to
    // the temporary folder instead of the user's own files.
    PrivateKeyring()
        : address_("unix:path=" + (folder_ / "bus").string()),
          environment_({{"DBUS_SESSION_BUS_ADDRESS", address_.c_str()},
                        {"HOME", folder_.path().c_str()},
                        {"XDG_RUNTIME_DIR", folder_.path().c_str()},
                        {"XDG_DATA_HOME", folder_.path().c_str()},
                        {"XDG_CONFIG_HOME", folder_.path().c_str()},
                        {"XDG_CACHE_HOME", folder_.path().c_str()}}) {}

    // Why it could not start, or nothing once it runs.
    std::optional<std::string> start() {
        for (const char* program : {"dbus-daemon", "gnome-keyring-daemon", "secret-tool"}) {
            if (!installed(program)) return std::string(program) + " is not installed (scripts/setup installs it)";
        }
        bus_ = std::make_unique<tolva::testing::PipedProcess>(
            std::vector<std::string>{"/usr/bin/dbus-daemon", "--config-file=/usr/share/dbus-1/session.conf", "--nofork",
                                     "--nopidfile", "--address=" + address_});
        // The socket file shows that the bus has begun to set itself up; the keyring daemon
        // started next needs a bus to connect to.
        if (!eventually([&] { return std::filesystem::exists(folder_ / "bus"); })) return "dbus-daemon did not start";
        // A keyring unlocked with a password from standard input asks no one.
        keyring_ = std::make_unique<tolva::testing::PipedProcess>(std::vector<std::string>{
            "/usr/bin/gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"});
        keyring_->write(keyringBytes("unlock"));
        // The daemon reads the password up to end of input, so it would go on waiting if the pipe
        // stayed open.
        keyring_->closeInput();
        auto bus = QDBusConnection::connectToBus(QString::fromStdString(address_), "keyring-test");
        // A running process is not enough: clients can reach the keyring only once it owns its
        // name on the bus. The connection is tested first, so a failed one is not asked about
        // names.
        const bool ready = eventually([&] {
            return bus.isConnected() && bus.interface()->isServiceRegistered("org.freedesktop.secrets").value();
        });
        // Qt keeps connections by name for the whole process, so the name is released whether or
        // not the keyring came up.
        QDBusConnection::disconnectFromBus("keyring-test");
        if (!ready) return "gnome-keyring-daemon did not come up on a private bus";
        return std::nullopt;
    }

    // secret-tool's exit status and output.
    std::pair<int, std::string> secretTool(std::vector<std::string> arguments, std::string_view input = {}) {
        arguments.insert(arguments.begin(), "/usr/bin/secret-tool");
        tolva::testing::PipedProcess tool(std::move(arguments));
        tool.write(keyringBytes(input));
        // Closing the input lets a command that reads a secret to its end go on. The output is
        // then drained before waiting, since a child blocked on a full pipe would not exit.
        tool.closeInput();
        auto output = tool.remainingOutput();
        return {tool.wait(), std::move(output)};
    }

    const tolva::testing::TemporaryFolder& folder() const { return folder_; }

private:
    static bool installed(const char* program) {
        for (const char* folder : {"/usr/bin", "/bin", "/usr/local/bin"}) {
            if (std::filesystem::exists(std::filesystem::path(folder) / program)) return true;
        }
        return false;
    }

    // Polls `condition` for at most a generous ceiling.
    static bool eventually(const std::function<bool()>& condition) {
        // The steady clock keeps the limit unaffected by changes to the system time. The condition
        // is tried before the deadline is looked at, then about every 20 ms, so 30 seconds allow
        // at most some 1500 tries.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Members are destroyed in reverse, so the keyring goes before its bus, and the folder holding
    // the socket goes last.
    tolva::testing::TemporaryFolder folder_;
    std::string address_;
    tolva::testing::ScopedEnvironment environment_;
    std::unique_ptr<tolva::testing::PipedProcess> bus_;
    std::unique_ptr<tolva::testing::PipedProcess> keyring_;
};

}  // namespace sentora
